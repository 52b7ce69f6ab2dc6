// The window stack: framed pop-up windows that remember the screen they cover and give it
// back when closed, and choice menus drawn in such windows.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/memory.h"
#include "platform/machine/process.h"
#include "platform/services/console.h"

namespace oxsetup {

// Markers that start every menu entry's text.
namespace menu_marker {
inline constexpr uint8_t kSelectable = '?';
inline constexpr uint8_t kDisabled = '*';
}  // namespace menu_marker

// A menu's entries in the caller's storage: slots `stride` bytes apart, each a length byte and
// its text; a slot of length 0 ends the list. The caller may change markers in place.
struct MenuList {
  std::vector<uint8_t> slots;
  size_t stride = 0;
  MenuList(std::initializer_list<std::string_view> texts, size_t entry_stride);
  MenuList(std::span<const std::string> texts, size_t entry_stride);
  // The entry's marker (1-based); the caller overwrites it to disable or enable the entry.
  uint8_t& marker(int entry);
  int count() const;
  std::string_view text(int entry) const;
};

inline constexpr int kMenuEscape = -1;

// The monochrome adapter's text mode, and the cursor shape (lines 6 to 7) a colour adapter
// starts with.
inline constexpr uint8_t kMonoMode = 7;
inline constexpr uint16_t kColorCursorShape = 0x0607;

class WindowKit {
 public:
  WindowKit(pc::Process& process, pc::Console& console);
  ~WindowKit();

  pc::Console& console() { return console_; }
  pc::Memory& memory();
  pc::Process& process() { return process_; }

  // Set at start-up; windows cannot open before.
  void setScreenBuffer(pc::FarPtr cells) { screen_ = cells; }
  std::optional<pc::FarPtr> screenBuffer() const { return screen_; }
  void detectCursorShape();
  uint16_t normalCursorShape() const { return normal_cursor_shape_; }
  void hideCursor();

  // The interior in screen coordinates.
  void openWindow(int left, int top, int right, int bottom, uint8_t attribute);
  void closeWindows(int count);
  int openWindowCount() const { return static_cast<int>(stack_.size()); }

  void openMenuWindow(int left, int top, uint8_t attribute, uint8_t disabled_attribute,
                      MenuList& entries);
  // The chosen entry (1-based) or kMenuEscape.
  int chooseFromMenu();
  int menu(int left, int top, uint8_t attribute, uint8_t disabled_attribute, MenuList& entries);

 private:
  struct Window;
  void fail(std::string_view message);
  pc::Process& process_;
  pc::Console& console_;
  std::optional<pc::FarPtr> screen_;
  uint16_t normal_cursor_shape_ = 0;
  std::vector<std::unique_ptr<Window>> stack_;  // oldest first; the last is current
};

}  // namespace oxsetup
