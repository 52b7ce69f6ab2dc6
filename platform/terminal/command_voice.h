// How every host command speaks on its command line, so that all of them sound alike:
//   oxfonts (Ornatex companions) 1.0.0          --version, on stdout, status 0
//   Usage: oxfonts [--quiet] [LIBRARY]          first line of --help; after a usage error
//   oxfonts: unknown option '--bogus'           every error: the command's name, a colon, the
//                                               reason; a word from the command line in '...'
// A usage error (status 2) adds the usage line and a pointer to --help; a failure (status 1)
// is the one error line. Only host commands use this: the programs inside the PC keep their own
// texts.
#pragma once
#include <string>
#include <string_view>

#ifndef OX_VERSION
#define OX_VERSION "0"
#endif

namespace voice {

inline constexpr int kFailed = 1;
inline constexpr int kUsageError = 2;
inline constexpr std::string_view kVersion = OX_VERSION;

inline std::string versionLine(std::string_view name) {
  return std::string(name) + " (Ornatex companions) " + std::string(kVersion) + "\n";
}

// SYNOPSIS is what follows the name; further forms go on lines of their own, each starting
// with the name, indented under the first.
inline std::string usageLine(std::string_view name, std::string_view synopsis) {
  return "Usage: " + std::string(name) + (synopsis.empty() ? "" : " ") + std::string(synopsis) +
         "\n";
}

// A word, option or value taken from the command line, as messages show it.
inline std::string quoted(std::string_view word) {
  return "'" + std::string(word) + "'";
}

inline std::string errorLine(std::string_view name, std::string_view message) {
  return std::string(name) + ": " + std::string(message) + "\n";
}

inline std::string usageError(std::string_view name, std::string_view synopsis,
                              std::string_view message) {
  return errorLine(name, message) + usageLine(name, synopsis) + "Try '" + std::string(name) +
         " --help' for more.\n";
}

inline std::string unknownOption(std::string_view name, std::string_view synopsis,
                                 std::string_view option) {
  return usageError(name, synopsis, "unknown option " + quoted(option));
}

}  // namespace voice
