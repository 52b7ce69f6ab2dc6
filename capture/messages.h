// Every text a start of OXCATCH writes to standard output, byte for byte.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace oxcatch::text {

inline constexpr std::string_view kAlreadyInstalled = "Already installed!\r\n";
inline constexpr std::string_view kNotInstalled = "Not installed!\r\n";
inline constexpr std::string_view kUpdated = "\nResident OXCATCH updated.\r\n";
inline constexpr std::string_view kBadTime = "Bad or missing time parameter.  Aborted.\r\n";
inline constexpr std::string_view kCannotUnload =
    "Cannot unload - Another program is interfering.\r\n";
inline constexpr std::string_view kUnloaded = "OXCATCH unloaded.\r\n";
inline constexpr std::string_view kMinModeNotInstalling =
    "/MINMODE only usable when installing OxCatch.\r\n";
inline constexpr std::string_view kMinModeSelected = "\nMinimum resource monitoring selected.\r";
inline constexpr std::string_view kInstalled = "\nInstalled.\r\n";
inline constexpr std::string_view kDirectoryTooLong =
    "Save directory is longer than 64 characters.  Use /DIR with a shorter path.  Aborted.\r\n";

std::string banner();
std::string helpText();
std::string unknownWord(std::string_view word);
// The status report of a capture settings record: mode, key mask and file format code.
std::string statusReport(uint8_t capture_mode, uint8_t key_mask, uint8_t format_code);

}  // namespace oxcatch::text
