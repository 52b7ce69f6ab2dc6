/*
 * A stack of framed pop-up windows drawn straight into the text screen buffer, and menus chosen
 * inside them. openWindow saves the cells under a window and its frame and narrows the console to
 * the interior; closeWindows pops newest first and puts cells, console window, cursor and
 * attribute back. menu opens a window sized to a MenuList, or reuses the top one, and
 * chooseFromMenu moves a colour-swapped bar in it. setScreenBuffer must come first.
 */
#include "setup/ui/windows.h"

#include <algorithm>

#include "platform/core/keys.h"
#include "platform/machine/machine.h"
#include "platform/services/video_calls.h"
#include "setup/ui/cells.h"

namespace oxsetup {
namespace {

constexpr uint8_t kBright = 0x08;
constexpr uint16_t kHiddenCursorShape = 0xFF00;
constexpr uint16_t kCursorLinesMask = 0x0F0F;
constexpr uint16_t kMonoUnderline = 0x0B0C;
constexpr uint8_t kEnter = 0x0D, kEsc = 0x1B;

uint8_t upper(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 0x20) : ch;
}

// The shortcut of a selectable entry: its first capital after the marker.
uint8_t shortcutOf(std::string_view text) {
  // Index 0 is the marker: "?    mOuse Configuration" gives 'O'. A zero result never matches,
  // since chooseFromMenu treats a zero key as the extended prefix first.
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') return static_cast<uint8_t>(text[i]);
  }
  return 0;
}

}  // namespace

// The cursor and attribute found at opening, the interior's place and size, the cells under
// interior and frame, and for a menu window its list and the 1-based entry the bar is on, kept
// between calls.
struct WindowKit::Window {
  int saved_column = 1, saved_row = 1;
  uint8_t saved_attribute = 0;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint16_t> save_area;
  MenuList* menu = nullptr;
  int current = 1;
};

namespace {
template <typename Texts>
std::vector<uint8_t> menuSlots(const Texts& texts, size_t entry_stride) {
  // One zero slot after the texts ends the list; a text longer than stride-1 is cut. With stride
  // 30 the third text puts its length 25 at byte 60, and an empty text would end the list early.
  std::vector<uint8_t> slots((texts.size() + 1) * entry_stride, 0);
  size_t at = 0;
  for (std::string_view t : texts) {
    const size_t n = std::min(t.size(), entry_stride - 1);
    slots[at] = static_cast<uint8_t>(n);
    std::copy_n(t.begin(), n, slots.begin() + static_cast<long>(at + 1));
    at += entry_stride;
  }
  return slots;
}
}  // namespace

MenuList::MenuList(std::initializer_list<std::string_view> texts, size_t entry_stride)
    : slots(menuSlots(texts, entry_stride)), stride(entry_stride) {}

MenuList::MenuList(std::span<const std::string> texts, size_t entry_stride)
    : slots(menuSlots(texts, entry_stride)), stride(entry_stride) {}

uint8_t& MenuList::marker(int entry) {
  return slots[(entry - 1) * stride + 1];
}

int MenuList::count() const {
  int n = 0;
  while (static_cast<size_t>(n) * stride < slots.size() && slots[n * stride] != 0) ++n;
  return n;
}

std::string_view MenuList::text(int entry) const {
  const size_t at = (entry - 1) * stride;
  return {reinterpret_cast<const char*>(&slots[at + 1]), slots[at]};
}

WindowKit::WindowKit(pc::Process& process, pc::Console& console)
    : process_(process), console_(console) {}
WindowKit::~WindowKit() = default;

pc::Memory& WindowKit::memory() {
  return process_.machine().memory();
}

void WindowKit::fail(std::string_view message) {
  console_.write(message);
  process_.exitFailed(std::string(message));
}

void WindowKit::detectCursorShape() {
  const uint8_t mode = pc::VideoCalls(process_.machine()).mode();
  // The mask keeps the low nibble of each byte, so 2607h becomes 0607h.
  uint16_t shape = console_.cursorShape() & kCursorLinesMask;
  if (shape == kColorCursorShape && mode == kMonoMode) shape = kMonoUnderline;
  normal_cursor_shape_ = shape;
}

void WindowKit::hideCursor() {
  console_.setCursorShape(kHiddenCursorShape);
}

void WindowKit::openWindow(int left, int top, int right, int bottom, uint8_t attribute) {
  if (!screen_) {
    console_.writeLine("Screen not initialized.");
    return;
  }
  auto w = std::make_unique<Window>();
  w->saved_column = console_.whereX();
  w->saved_row = console_.whereY();
  w->saved_attribute = console_.attribute();
  w->left = left;
  w->top = top;
  w->width = right - left + 1;
  w->height = bottom - top + 1;
  // Save the block under the window and its frame; cells off the screen are neither saved
  // nor painted.
  w->save_area.assign(static_cast<size_t>((w->width + 2) * (w->height + 2)), 0);
  pc::Memory& mem = memory();
  for (int r = 0; r < w->height + 2; ++r) {
    for (int c = 0; c < w->width + 2; ++c) {
      const int column = left - 1 + c, row = top - 1 + r;
      if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) continue;
      w->save_area[r * (w->width + 2) + c] = mem.read16(cellAddress(*screen_, column, row));
    }
  }
  // Painted only when the whole frame fits on the screen; otherwise the window is still pushed and
  // the console narrowed.
  if (left >= 2 && right <= kScreenColumns - 1 && top >= 2 && bottom <= kScreenRows - 1 &&
      left <= right && top <= bottom) {
    drawFrame(mem, cellAddress(*screen_, left - 1, top - 1), attribute, w->width, w->height);
  }
  stack_.push_back(std::move(w));
  console_.window(left, top, right, bottom);
  console_.gotoXY(1, 1);
  console_.setAttribute(attribute);
}

void WindowKit::closeWindows(int count) {
  if (!screen_) return;
  pc::Memory& mem = memory();
  // Restores go into a copy of the screen, written back once and only if a window was closed.
  std::vector<uint16_t> work(kScreenCells);
  for (int i = 0; i < kScreenCells; ++i) {
    work[i] = mem.read16(*screen_ + static_cast<uint16_t>(i * 2));
  }
  bool closed = false;
  for (int n = 0; n < count; ++n) {
    if (stack_.empty()) continue;
    std::unique_ptr<Window> w = std::move(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) {
      console_.window(1, 1, kScreenColumns, kScreenRows);
    } else {
      const Window& p = *stack_.back();
      console_.window(p.left, p.top, p.left + p.width - 1, p.top + p.height - 1);
    }
    // Windows pop newest first, so the oldest closed one's saved cursor and attribute are the ones
    // left.
    console_.setAttribute(w->saved_attribute);
    console_.gotoXY(w->saved_column, w->saved_row);
    for (int r = 0; r < w->height + 2; ++r) {
      for (int c = 0; c < w->width + 2; ++c) {
        const int column = w->left - 1 + c, row = w->top - 1 + r;
        if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) continue;
        // Older windows' saved cells land over newer ones'; screen cell (11,3) is index 2*80+10 =
        // 170.
        work[(row - 1) * kScreenColumns + column - 1] = w->save_area[r * (w->width + 2) + c];
      }
    }
    closed = true;
  }
  if (closed) {
    copyToScreen(mem, reinterpret_cast<const uint8_t*>(work.data()), *screen_, kScreenCells * 2);
  }
}

void WindowKit::openMenuWindow(int left, int top, uint8_t attribute, uint8_t disabled_attribute,
                               MenuList& entries) {
  const int n = entries.count();
  int longest = 0;
  for (int e = 1; e <= n; ++e) {
    std::string_view t = entries.text(e);
    const int shown = static_cast<int>(t.size()) -
                      (!t.empty() && static_cast<uint8_t>(t[0]) == menu_marker::kSelectable);
    longest = std::max(longest, shown);
  }
  // A blank column each side and a blank row after the entries: 24 shown characters and 6 entries
  // give a 26 by 7 interior.
  const int width = longest + 2, height = n + 1;
  openWindow(left, top, left + width - 1, top + height - 1, attribute);
  if (stack_.empty() || !screen_) return;
  console_.window(left, top, left + width, top + height);
  console_.gotoXY(1, 1);
  Window& w = *stack_.back();
  w.menu = &entries;
  w.current = 1;
  for (int e = 1; e <= n + 1; ++e) {
    console_.setAttribute(attribute);
    console_.writeChar(' ');
    std::string_view t = e <= n ? entries.text(e) : std::string_view{};
    const uint8_t marker = t.empty() ? 0 : static_cast<uint8_t>(t[0]);
    if (marker == menu_marker::kSelectable) {
      const uint8_t key = shortcutOf(t);
      bool marked = false;
      for (size_t i = 1; i < t.size(); ++i) {
        const bool is_key = !marked && static_cast<uint8_t>(t[i]) == key;
        marked = marked || is_key;
        console_.setAttribute(is_key ? (attribute | kBright) : attribute);
        console_.writeChar(static_cast<uint8_t>(t[i]));
      }
    } else if (marker == menu_marker::kDisabled) {
      console_.setAttribute(disabled_attribute);
      console_.write(t.substr(1));
    } else {
      // Any other first byte, as in a title, is drawn as text, and the whole line is bright.
      console_.setAttribute(attribute | kBright);
      console_.write(t);
    }
    console_.setAttribute(attribute);
    console_.write("\r\n");
  }
}

int WindowKit::chooseFromMenu() {
  if (stack_.empty()) fail("N_W");
  Window& w = *stack_.back();
  if (!w.menu) fail("N_W");
  MenuList& list = *w.menu;
  const int n = list.count();
  auto selectable = [&](int e) { return list.marker(e) == menu_marker::kSelectable; };
  auto wrapNext = [&](int e) { return e >= n ? 1 : e + 1; };
  auto wrapPrevious = [&](int e) { return e <= 1 ? n : e - 1; };
  pc::Memory& mem = memory();
  for (;;) {
    bool any = false;
    for (int e = 1; e <= n; ++e) any = any || selectable(e);
    if (!any) fail("Fault - No Choices");
    // A remembered entry out of range restarts at 1; the bar then moves forward, wrapping, and the
    // check above makes it stop.
    if (w.current < 1 || w.current > n) w.current = 1;
    while (!selectable(w.current)) w.current = wrapNext(w.current);

    const pc::FarPtr bar = cellAddress(*screen_, w.left, w.top + w.current - 1);
    // The bar spans the interior width; swapping again after the key puts the colours back.
    swapCellColors(mem, bar, w.width);
    const uint8_t key = upper(console_.readKey());
    swapCellColors(mem, bar, w.width);

    if (key == kEnter) return w.current;
    if (key == kEsc) return kMenuEscape;
    // A zero key is the extended prefix, followed by the scan code. Up steps back over
    // unselectable entries; Down steps one and the forward skip above does the rest.
    if (key == 0) {
      const uint8_t scan = console_.readKey();
      if (scan == pc::scan::kUp) {
        do {
          w.current = wrapPrevious(w.current);
        } while (!selectable(w.current));
      } else if (scan == pc::scan::kDown) {
        w.current = wrapNext(w.current);
      }
      continue;
    }
    // The first selectable entry whose shortcut equals the upper-cased key is chosen and
    // remembered; other keys are ignored.
    for (int e = 1; e <= n; ++e) {
      if (selectable(e) && shortcutOf(list.text(e)) == key) {
        w.current = e;
        return e;
      }
    }
  }
}

int WindowKit::menu(int left, int top, uint8_t attribute, uint8_t disabled_attribute,
                    MenuList& entries) {
  // Reopening only for a different list keeps the screen and the last choice on repeated calls;
  // Esc leaves the window for the caller to close.
  hideCursor();
  if (stack_.empty() || stack_.back()->menu != &entries) {
    openMenuWindow(left, top, attribute, disabled_attribute, entries);
  }
  return chooseFromMenu();
}

}  // namespace oxsetup
