#include "capture/screen_writer.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/command_line.h"
#include "capture/screen_files.h"
#include "capture/settings.h"
#include "capture/tones.h"
#include "platform/core/bios_data.h"
#include "platform/machine/machine.h"
#include "platform/services/dos_calls.h"

namespace oxcatch {
namespace {

constexpr uint16_t kMaxScreenBytes = 0xFFFF;
constexpr uint16_t kBytesPerCell = 2;  // character, then attribute

struct Screen {
  uint16_t segment;
  uint16_t columns;
  uint16_t rows;
  uint16_t bytes() const { return static_cast<uint16_t>(columns * rows * kBytesPerCell); }
};

std::optional<Screen> visibleScreen(const pc::Memory& mem) {
  const std::optional<uint16_t> segment =
      videoSegmentForMode(mem.read8(pc::bda::at(pc::bda::kVideoMode)));
  if (!segment) return std::nullopt;
  Screen s{*segment, mem.read16(pc::bda::at(pc::bda::kColumns)),
           static_cast<uint16_t>(mem.read8(pc::bda::at(pc::bda::kRowsMinusOne)) + 1)};
  // A size the 16-bit write cannot carry would give a cut-off file.
  if (s.columns == 0 || uint32_t{s.columns} * s.rows * kBytesPerCell > kMaxScreenBytes) {
    return std::nullopt;
  }
  return s;
}

// Finds a free name and creates it; the handle, or nothing after a failure.
std::optional<uint16_t> createNextFile(pc::DosCalls& dos, SettingsRecord& record,
                                       std::string_view extension, bool has_create_new,
                                       std::string& name) {
  const std::string directory = record.saveDirectory();
  for (uint32_t tried = 0; tried < kCounterNames; ++tried) {
    std::array<char, kCounterLength> counter = record.counter();
    name = screenFileName(directory, std::string_view(counter.data(), counter.size()), extension);
    advanceCounter(counter);
    record.setCounter(counter);

    // Where DOS has "create new", a free name costs one call; a name in use is then opened to
    // tell a file that may be passed over from one that cannot be opened (read-only, in use),
    // which fails the capture as the open test does. DOS 2 knows no such call; there the open
    // test comes first and is all the protection there is against truncating a file.
    if (has_create_new) {
      const pc::DosResult created = dos.createNew(name);
      if (created.ok) return created.value;
      if (created.error != pc::dos_error::kFileExists) return std::nullopt;
    }
    const pc::DosResult existing = dos.open(name, pc::dos_open::kReadWrite);
    if (existing.ok) {
      if (!dos.close(existing.value).ok) return std::nullopt;
      continue;
    }
    if (existing.error != pc::dos_error::kFileNotFound) return std::nullopt;
    if (has_create_new) continue;  // gone between the two calls: the next name will do
    const pc::DosResult created = dos.create(name);
    if (created.ok) return created.value;
    return std::nullopt;
  }
  return std::nullopt;  // every name of this format is taken
}

bool writeAll(pc::DosCalls& dos, uint16_t handle, pc::FarPtr from, uint16_t count) {
  const pc::DosResult r = dos.write(handle, from, count);
  return r.ok && r.value == count;
}

bool writeAll(pc::DosCalls& dos, uint16_t handle, std::span<const uint8_t> bytes) {
  uint32_t moved = 0;
  return dos.write(handle, bytes, moved).ok && moved == bytes.size();
}

std::span<const uint8_t> bytesOf(std::string_view text) {
  return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// One copy of the screen out of video memory, as cell words.
std::vector<uint16_t> screenCells(const pc::Memory& mem, const Screen& screen) {
  std::vector<uint8_t> bytes(screen.bytes());
  mem.read({screen.segment, 0}, bytes);
  std::vector<uint16_t> cells(bytes.size() / kBytesPerCell);
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  return cells;
}

bool writeBody(pc::Machine& m, pc::DosCalls& dos, uint16_t handle, const ScreenFormat& format,
               const Screen& screen) {
  if (format.header) {
    return writeAll(dos, handle, bytesOf(format.header(screen.columns, screen.rows))) &&
           writeAll(dos, handle, {screen.segment, 0}, screen.bytes());
  }
  const std::vector<uint16_t> cells = screenCells(m.memory(), screen);
  return writeAll(dos, handle, bytesOf(format.text(cells, screen.columns, screen.rows)));
}

}  // namespace

bool writeScreenFile(pc::Machine& m, pc::DosCalls& dos, SettingsRecord& record, Tones& tones,
                     bool has_create_new) {
  const auto fail = [&] {
    tones.failureSignal();
    if (record.mode() == mode::kInterval) record.setMode(mode::kHotKey);
    return false;
  };
  const std::optional<Screen> screen = visibleScreen(m.memory());
  const ScreenFormat* format = screenFormat(record.formatCode());
  if (!screen || !format || screen->columns > format->max_side || screen->rows > format->max_side)
    return fail();

  std::string name;
  const std::optional<uint16_t> handle =
      createNextFile(dos, record, format->extension, has_create_new, name);
  if (!handle) return fail();
  if (!writeBody(m, dos, *handle, *format, *screen)) {
    // Emptied first: should the delete fail too, what stays is plainly no capture.
    if (dos.seek(*handle, 0, pc::dos_seek::kFromStart)) dos.write(*handle, dos.scratch(), 0);
    dos.close(*handle);
    dos.remove(name);
    return fail();
  }
  if (!dos.close(*handle).ok) return fail();
  tones.doneSignal();
  return true;
}

}  // namespace oxcatch
