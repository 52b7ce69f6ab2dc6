// Memory usage: how much memory the editor sets aside for screen page layers and for
// animation entries, and how many of each it reserves.
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "setup/screens/screens.h"

namespace oxsetup {
namespace {

constexpr int kFiguresLeft = 4, kFiguresTop = 19, kFiguresRight = 78, kFiguresBottom = 24;
constexpr int kCountColumn = 38, kBytesColumn = 48;
constexpr uint32_t kBytesPerLayerCell = 4;  // what the editor reserves for each cell of a layer
constexpr uint32_t kBytesPerAnimationEntry = 8;
constexpr int kFewestLayers = 1, kMostLayers = 8;
constexpr int kFewestEntries = 200, kMostEntries = 16000, kEntryStep = 100;

// A whole decimal number and nothing else, an optional sign first; nothing for any other
// text. Numbers too long to be meant are no numbers either.
std::optional<long> wholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  constexpr size_t kLongestNumber = 9;
  long n = 0;
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > kLongestNumber) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return negative ? -n : n;
}

// Reads at the cursor until the answer is a number `accept` takes; each attempt starts on
// the same line, cleared.
long readNumber(SetupState& s, const std::function<std::optional<long>(long)>& accept) {
  pc::Console& c = s.console;
  const int x = c.whereX(), y = c.whereY();
  for (;;) {
    c.gotoXY(x, y);
    c.clearToEndOfLine();
    if (const auto n = wholeNumber(c.readLine())) {
      if (const auto taken = accept(*n)) return *taken;
    }
  }
}

void showAllocation(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  pc::Console& c = s.console;
  const ConfigRecord& rec = s.config.record;
  // Worked out wide so that no record, however odd, shows a wrapped figure.
  const uint64_t layer_bytes =
      uint64_t{rec.page_layers} * rec.sheet_width * rec.sheet_rows * kBytesPerLayerCell;
  const uint64_t entry_bytes = uint64_t{rec.animation_entries} * kBytesPerAnimationEntry;
  c.clearScreen();
  h.writeMarked("    Video ~");
  h.writeText(std::to_string(rec.sheet_width) + "x" + std::to_string(rec.sheet_rows));
  h.writeMarked(" Screen Page Layers:  ~");
  c.gotoXY(kCountColumn, c.whereY());
  h.writeText(std::to_string(rec.page_layers));
  c.gotoXY(kBytesColumn, c.whereY());
  h.writeMarked("(using ~");
  h.writeText(std::to_string(layer_bytes));
  h.writeMarked(" bytes)\r\n    Animation Entry Space:     ~");
  c.gotoXY(kCountColumn, c.whereY());
  h.writeText(std::to_string(rec.animation_entries));
  c.gotoXY(kBytesColumn, c.whereY());
  h.writeMarked("(using ~");
  h.writeText(std::to_string(entry_bytes));
  h.writeMarked(" bytes)\r\n\n");
}

}  // namespace

void memoryUsageScreen(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  pc::Console& c = s.console;
  ConfigRecord& rec = s.config.record;
  h.screenHeader("Customize Memory");
  h.writeMarked(
      "Ornatex by default will attempt to allocate all available memory.  Memory\r\n"
      "is set aside first for the screen page layers, then for the animation\r\n"
      "system.\r\n\n");
  h.writeMarked(
      "If you have limited memory, there might not be enough space for 8 layers,\r\n"
      "16000 animation entries.  There might be just enough for 4 page layers and\r\n"
      "2000 entries, or just one 160x50 page layer, or anything in between.\r\n\n");
  h.writeMarked(
      "This is when you might wish to override the default allocation.  To make\r\n"
      "Ornatex operate as in earlier versions you might just want 2 layers and\r\n"
      "5000 entries.  You are free to experiment.  Keep in mind that Ornatex will\r\n");
  h.writeMarked(
      "scale down everything at run-time if there is insufficent memory.\r\n\n"
      "Current Allocation is:");
  const uint16_t layers_before = rec.page_layers, entries_before = rec.animation_entries;
  c.window(kFiguresLeft, kFiguresTop, kFiguresRight, kFiguresBottom);
  for (;;) {
    showAllocation(s);
    h.cursorOn();
    if (!h.queryYesNo("Do you wish to change anything")) break;
    c.gotoXY(1, c.whereY());
    c.clearToEndOfLine();
    h.writeMarked("Enter number of page layers (1-8): ");
    rec.page_layers = static_cast<uint16_t>(readNumber(s, [](long n) -> std::optional<long> {
      if (n < kFewestLayers || n > kMostLayers) return std::nullopt;
      return n;
    }));
    h.writeMarked("Enter number animation entries (200-16000): ");
    rec.animation_entries = static_cast<uint16_t>(readNumber(s, [](long n) -> std::optional<long> {
      if (n % kEntryStep != 0) n = (n / kEntryStep + (n > 0 ? 1 : 0)) * kEntryStep;
      if (n < kFewestEntries || n > kMostEntries) return std::nullopt;
      return n;
    }));
  }
  if (rec.page_layers != layers_before || rec.animation_entries != entries_before) {
    s.unchanged = false;
  }
  s.kit.closeWindows(1);
}

}  // namespace oxsetup
