// mkeditor: writes a stand-in editor executable for trying OXSETUP out.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/terminal/command_voice.h"
#include "tools/mkeditor/editor_image.h"

namespace {

constexpr std::string_view kName = "mkeditor";
constexpr std::string_view kSynopsis = "[OPTIONS] OUTPUT.EXE";
constexpr std::string_view kHelp =
    "Writes a stand-in Ornatex executable for trying OXSETUP out.\n"
    "  --driver on|off        extended keyboard driver setting (default on)\n"
    "  --page-layers N        page layers (default 8)\n"
    "  --sheet WIDTHxROWS     worksheet size (default 80x25)\n"
    "  --mouse A,B,C          mouse buttons for mark, menus, draw (0 left, 1 right, 2 middle)\n"
    "  --defect NAME          one-relocation, wrong-marker, wrong-version, misdirected,\n"
    "                         short-block: a file OXSETUP must refuse\n"
    "  --quiet                accepted like every command's (mkeditor makes no sound)\n"
    "  --help, --version      show this help or the version and exit\n";

// Prints the usage error and ends the process with kUsageError. Being noreturn, it can stand where
// a value would otherwise be returned.
[[noreturn]] void usage(const std::string& why) {
  std::cerr << voice::usageError(kName, kSynopsis, why);
  std::exit(voice::kUsageError);
}

// Reads a base-10 number. The empty string, trailing characters and values above 65535 are all
// refused, so "80x" and "70000" both end in a usage error.
uint16_t number(const std::string& s) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || v > 0xFFFF)
    usage("not a number from 0 to 65535: " + voice::quoted(s));
  return static_cast<uint16_t>(v);
}

}  // namespace

int main(int argc, char** argv) {
  mkeditor::EditorSettings settings;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as this option's value and advances i past it. A trailing option
    // with no value is a usage error.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(voice::quoted(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << voice::usageLine(kName, kSynopsis) << kHelp;
      return 0;
    } else if (arg == "--version") {
      std::cout << voice::versionLine(kName);
      return 0;
    } else if (arg == "--quiet") {
    } else if (arg == "--driver") {
      const std::string v = value();
      if (v != "on" && v != "off") usage("'--driver' takes on or off, not " + voice::quoted(v));
      settings.record.extended_driver_on = v == "on" ? 1 : 0;
    } else if (arg == "--page-layers") {
      settings.record.page_layers = number(value());
    } else if (arg == "--sheet") {
      const std::string v = value();
      // Splits at the first 'x', so "160x50" gives 160 and 50. "160x" fails because number refuses
      // the empty rows part.
      const size_t x = v.find('x');
      if (x == std::string::npos) usage("'--sheet' takes WIDTHxROWS, not " + voice::quoted(v));
      settings.record.sheet_width = number(v.substr(0, x));
      settings.record.sheet_rows = number(v.substr(x + 1));
    } else if (arg == "--mouse") {
      const std::string v = value();
      // Only the exact form "A,B,C" is taken, with digits at positions 0, 2 and 4. For example,
      // "1,2,0" sets mouse_buttons to {1, 2, 0}.
      if (v.size() != 5 || v[1] != ',' || v[3] != ',')
        usage("'--mouse' takes A,B,C, not " + voice::quoted(v));
      for (size_t b = 0; b < 3; ++b) {
        if (v[b * 2] < '0' || v[b * 2] > '2')
          usage("mouse buttons are 0, 1 or 2, not " + voice::quoted(v));
        settings.mouse_buttons[b] = static_cast<uint8_t>(v[b * 2] - '0');
      }
    } else if (arg == "--defect") {
      const std::string v = value();
      using mkeditor::Defect;
      if (v == "one-relocation")
        settings.defect = Defect::kOneRelocation;
      else if (v == "wrong-marker")
        settings.defect = Defect::kWrongMarker;
      else if (v == "wrong-version")
        settings.defect = Defect::kWrongVersion;
      else if (v == "misdirected")
        settings.defect = Defect::kMisdirectedRelocation;
      else if (v == "short-block")
        settings.defect = Defect::kShortBlock;
      else
        usage("unknown defect " + voice::quoted(v));
    } else if (!arg.empty() && arg[0] == '-') {
      usage("unknown option " + voice::quoted(arg));
    } else if (output.empty()) {
      output = arg;
    } else {
      usage("one output file only (" + voice::quoted(output) + " and " + voice::quoted(arg) + ")");
    }
  }
  if (output.empty()) usage("no output file named");
  // Settings are fully checked before the output is opened, so a usage error leaves no file
  // behind.
  const mkeditor::EditorImage image = mkeditor::buildEditor(settings);
  std::ofstream f(output, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.bytes.data()),
          static_cast<std::streamsize>(image.bytes.size()));
  // Both a failed open and a failed write leave the stream not good. errno supplies the reason
  // shown, and the exit status is kFailed.
  if (!f.good()) {
    std::cerr << voice::errorLine(
        kName, "cannot write " + voice::quoted(output) + ": " + std::strerror(errno));
    return voice::kFailed;
  }
  return 0;
}
