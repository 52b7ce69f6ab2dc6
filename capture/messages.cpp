#include "capture/messages.h"

#include <array>

#include "capture/command_line.h"
#include "capture/screen_files.h"
#include "capture/settings.h"

namespace oxcatch::text {
namespace {

constexpr std::string_view kCrLf = "\r\n";

struct KeyName {
  uint8_t bit;
  std::string_view name;
};
// In the order the report names them.
constexpr std::array<KeyName, 4> kKeyNames = {{{key_bit::kAlt, "ALT "},
                                               {key_bit::kCtrl, "CTRL "},
                                               {key_bit::kLeftShift, "LEFT-SHIFT "},
                                               {key_bit::kRightShift, "RIGHT-SHIFT "}}};

// A code no row knows is reported as the native format, which a damaged setting falls back to.
std::string_view formatName(uint8_t code) {
  const ScreenFormat* f = screenFormat(code);
  return f ? f->name : screenFormat(format::kNative)->name;
}

}  // namespace

std::string banner() {
  std::string s;
  s += kCrLf;
  s += "OXCATCH - Ornatex v4.63 Screen Capture Utility";
  s += kCrLf;
  s += "Saves text screens as .OX, .ANS, .ASC or .COM files while other programs run.";
  s += kCrLf;
  s += "\n";
  return s;
}

std::string helpText() {
  return "Available commands are:\r\n"
         "    /UNLOAD\t\tUnload/Remove OXCATCH from memory (if possible).\r\n"
         "    /RESET\t\tChange file count back to zero.\r\n"
         "    /KEY [choices]\tCapture screen when specified key sequence pressed.\r\n"
         "\t\t\tKeystroke sequence can be any combination of:\r\n"
         "\t\t\t  LSHIFT, RSHIFT, ALT, CTRL\r\n"
         "    /SINGLE [time]\tMake single snap shot after specified time period.\r\n"
         "\t\t\tTime entered can be of the formats:\r\n"
         "\t\t\t  ss        Seconds\r\n"
         "\t\t\t  mm:ss     Minutes and seconds\r\n"
         "\t\t\t  hh:mm:ss  Hours, minutes, and seconds\r\n"
         "    /INTERVAL [time]\tSimilar to SINGLE, but repeatedly captures every\r\n"
         "\t\t\t  time interval specified.\r\n"
         "    /DIR [path]\t\tSpecify directory where screens are to be saved.\r\n"
         "\n    /ANSI /ASCII /COM or /ORNATEX  <-  File formats available for saving.\r\n"
         "\nExample:\r\n"
         "  OXCATCH /INTERVAL 1:30 /ANSI  (save to Ansi file every 1 minute 30 seconds)\r\n";
}

std::string unknownWord(std::string_view word) {
  std::string s = "Unknown keyword \"";
  s += word;
  s += "\" on command line.  Aborted.\r\n";
  return s;
}

std::string statusReport(uint8_t capture_mode, uint8_t key_mask, uint8_t format_code) {
  std::string s;
  switch (capture_mode) {
    case mode::kHotKey:
      s += "Press ";
      for (const KeyName& k : kKeyNames) {
        if (key_mask & k.bit) s += k.name;
      }
      s += "to Capture Screen.\r\n";
      break;
    case mode::kSingle:
      s += "Capture Single Screen.\r\n";
      break;
    case mode::kInterval:
      s += "Capture Screens on Intervals.\r\n";
      break;
    default:  // mode::kDisabled, and any code no mode has
      return "Screen capture is disabled.\r\n";
  }
  s += "Saving ";
  s += formatName(format_code);
  s += " format files.\r\n";
  return s;
}

}  // namespace oxcatch::text
