// OXCATCH's command line: the reading of the tail into options, and the program started with
// that tail in a PC, started again with it, then asked to unload. The input is the tail.
//
// Invariants:
// - reading stops at a CR and does not see case; every word it keeps is at most 64 characters
//   of upper case without blanks; key masks hold only the four shift keys; times fit the signed
//   32-bit count;
// - whatever the tail did, the second start never stays resident beside the first, and after
//   the unload no copy answers and every interrupt vector is as before the first start.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "capture/command_line.h"
#include "capture/program.h"
#include "fuzz/check.h"
#include "fuzz/scripted_run.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/machine/machine.h"

namespace {

using oxcatch::Action;
using oxcatch::CommandLine;

constexpr size_t kTailBytes = 126;  // what the PSP holds
constexpr uint16_t kIdentifyQuery = 0xE11D;
constexpr uint8_t kTerminateAddress = 0x22;
constexpr uint8_t kShiftKeys = oxcatch::key_bit::kAlt | oxcatch::key_bit::kCtrl |
                               oxcatch::key_bit::kLeftShift | oxcatch::key_bit::kRightShift;

bool Same(const CommandLine& a, const CommandLine& b) {
  return a.actions == b.actions && a.ending == b.ending && a.word == b.word;
}

bool KeptWord(const std::string& word) {
  return word.size() <= oxcatch::kMaxWordLength &&
         std::none_of(word.begin(), word.end(),
                      [](char c) { return c == ' ' || c == '\r' || (c >= 'a' && c <= 'z'); });
}

void CheckReading(std::string_view tail) {
  const CommandLine line = oxcatch::readCommandLine(tail);
  FUZZ_CHECK(KeptWord(line.word));
  for (size_t i = 0; i < line.actions.size(); ++i) {
    const Action& a = line.actions[i];
    FUZZ_CHECK(KeptWord(a.directory));
    if (a.kind == Action::Kind::kKey)
      FUZZ_CHECK(a.key_mask != 0 && (a.key_mask & ~kShiftKeys) == 0);
    if (a.kind == Action::Kind::kSingle || a.kind == Action::Kind::kInterval) {
      FUZZ_CHECK(a.ticks <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));
    }
    // Reading ends at /UNLOAD.
    if (a.kind == Action::Kind::kUnload) FUZZ_CHECK(i + 1 == line.actions.size());
  }
  if (line.ending == oxcatch::Ending::kHelp) FUZZ_CHECK(line.actions.empty() && line.word.empty());

  const size_t cr = tail.find('\r');
  if (cr != std::string_view::npos) {
    FUZZ_CHECK(Same(oxcatch::readCommandLine(tail.substr(0, cr)), line));
  }
  std::string lower(tail);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  FUZZ_CHECK(Same(oxcatch::readCommandLine(lower), line));
}

bool ResidentCopyAnswers(pc::Machine& m) {
  pc::Regs r;
  r.ax = kIdentifyQuery;
  m.interrupt(pc::irq::kTimeOfDay, r);
  return !r.esDi().isNull();
}

// Every vector but 22h, which DOS points at the parent's return address on each start.
std::array<pc::FarPtr, 256> Vectors(const pc::Machine& m) {
  std::array<pc::FarPtr, 256> v;
  for (int n = 0; n < 256; ++n) v[n] = m.vector(static_cast<uint8_t>(n));
  v[kTerminateAddress] = {};
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view tail = fuzz::AsText(data, std::min(size, kTailBytes));
  CheckReading(fuzz::AsText(data, size));

  fuzz::EmptyDriveFolder();
  pc::MachineConfig config;
  config.drive_c = fuzz::DriveFolder();
  pc::Machine machine(config);
  auto no_keys = [](pc::Machine&) { return std::optional<uint8_t>(); };
  const std::array<pc::FarPtr, 256> vectors = Vectors(machine);

  const fuzz::RunResult first = fuzz::RunProgram(machine, oxcatchProgram(), tail, no_keys);
  FUZZ_CHECK(first.exit_code.has_value());
  FUZZ_CHECK(first.resident == ResidentCopyAnswers(machine));
  const fuzz::RunResult second = fuzz::RunProgram(machine, oxcatchProgram(), tail, no_keys);
  FUZZ_CHECK(second.exit_code.has_value());
  if (first.resident) FUZZ_CHECK(!second.resident);
  // Time passes for the triggers the tail set.
  machine.advanceMs(2000);
  const fuzz::RunResult unload = fuzz::RunProgram(machine, oxcatchProgram(), "/U", no_keys);
  FUZZ_CHECK(!unload.resident);
  FUZZ_CHECK(!ResidentCopyAnswers(machine));
  FUZZ_CHECK(Vectors(machine) == vectors);
  return 0;
}
