// Fault sweeps for tests: every DOS call a path makes on its files, failed once in turn.
// Record the path once (Dos::recordCalls), then run it again under each of these faults.
#pragma once
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace pc {

struct SweepFault {
  DosFault fault;
  std::string label;  // "3Fh #4 on C:\LIB.OXF, short" for the test's trace
};

// For each recorded call from the `first` on, on a file whose name holds `name` (any case): an
// error, and for reads and writes of more than one byte also a transfer of half the bytes asked.
// The calls before `first` (a program's start) pass, but count for the faults' skips.
inline std::vector<SweepFault> singleFaults(const std::vector<DosCallRecord>& calls,
                                            std::string_view name, size_t first = 0) {
  const auto holds = [&](const std::string& file) {
    std::string a = file, b(name);
    for (char& ch : a) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : b) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return a.find(b) != std::string::npos;
  };
  std::vector<SweepFault> out;
  std::map<uint8_t, int> seen;  // matching calls of each function so far
  for (size_t i = 0; i < calls.size(); ++i) {
    const DosCallRecord& call = calls[i];
    if (!holds(call.name)) continue;
    const int skip = seen[call.function]++;
    if (i < first) continue;
    char label[64];
    std::snprintf(label, sizeof label, "%02Xh #%d on ", call.function, skip);
    DosFault fault{.function = call.function, .name_contains = std::string(name), .skip = skip};
    fault.error = dos_error::kAccessDenied;
    out.push_back({fault, label + call.name + ", error"});
    if ((call.function == dos_fn::kRead || call.function == dos_fn::kWrite) && call.count > 1) {
      fault.error = 0;
      fault.transfer = static_cast<uint16_t>(call.count / 2);
      out.push_back({fault, label + call.name + ", short"});
    }
  }
  return out;
}

// Every name in a host folder (files, links and folders), to show that nothing was left behind.
inline std::set<std::string> folderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

}  // namespace pc
