// oxcatch-run's command line: the capture options of OXCATCH (read by the same reader, so
// every word and time means the same), the host options and the command to run.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/oxcatch_run/hot_key.h"

namespace oxcatch_run {

enum class Mode { kHotKey, kSingle, kInterval };

struct Options {
  Mode mode = Mode::kHotKey;
  uint8_t key_mask = 0;  // BIOS shift-flag bits of the hot key
  uint32_t ticks = 0;    // /SINGLE and /INTERVAL, 18.2 a second
  std::string directory = ".";
  uint8_t format = 0;  // file format code, .OX first
  bool quiet = false;
  ControlKey prefix;  // the hot key's prefix
  bool png = false;   // a PNG picture beside each capture
  bool html = false;  // an HTML page beside each capture
  std::string vcsa;   // the console screen to read instead of running a command
  std::vector<std::string> command;
};

struct Parsed {
  enum class Kind { kRun, kHelp, kVersion, kUsageError };
  Kind kind = Kind::kRun;
  Options options;
  std::string message;  // kUsageError: the one-line reason
};

// argv without the program name.
Parsed parseArguments(const std::vector<std::string>& args);

// Milliseconds of a tick count (18.2 ticks a second).
uint64_t ticksToMilliseconds(uint32_t ticks);

}  // namespace oxcatch_run
