// oxcatch-run [OPTIONS] -- COMMAND [ARGS]: OXCATCH for terminal programs and Linux consoles.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/command_voice.h"
#include "tools/oxcatch_run/options.h"
#include "tools/oxcatch_run/run.h"

namespace {

// The program's name goes into every usage, version and error line that voice formats.
constexpr const char* kName = "oxcatch-run";
// The synopsis appears both in the usage line printed for --help and in each usage error.
constexpr const char* kSynopsis =
    "[--quiet] [--prefix KEY] [--png] [--html] [CAPTURE OPTIONS] "
    "(-- COMMAND [ARGS] | --vcsa /dev/vcsaN)";
constexpr const char* kHelp =
    "Runs COMMAND in a terminal of this size and captures its screen as a screen file.\n"
    "With --vcsa it captures a Linux virtual console's screen instead.\n"
    "\n"
    "Capture options (as OXCATCH's; upper or lower case):\n"
    "  /KEY [ALT CTRL LSHIFT RSHIFT]  capture on Ctrl-] c, or Ctrl-] and the hex digit of\n"
    "                                 the keys' mask (1 RSHIFT, 2 LSHIFT, 4 CTRL, 8 ALT;\n"
    "                                 default 5); on a console, when those keys are held\n"
    "  /SINGLE time                   one capture after the time (ss, mm:ss or hh:mm:ss)\n"
    "  /INTERVAL time                 a capture every time interval\n"
    "  /DIR folder                    where screen files go (default: here)\n"
    "  /ANSI /ASCII /COM /ORNATEX     file format (default: /ORNATEX, .OX)\n"
    "Files are named SCRN0000 up, never overwriting one that exists.\n"
    "\n"
    "  --vcsa FILE  read the console screen FILE (/dev/vcsa1, ...) instead of running COMMAND\n"
    "  --prefix KEY the hot key's prefix instead of Ctrl-]: C-a to C-z, C-], C-\\, C-^, C-_\n"
    "  --png        also draw each capture as SCRNnnnn.PNG (libansilove)\n"
    "  --html       also write each capture as SCRNnnnn.HTML\n"
    "  --quiet      no note of the file's name after a capture\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "Ctrl-] Ctrl-] sends Ctrl-] itself; Ctrl-] ? shows the keys on the bottom row.\n"
    "The exit status is COMMAND's.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The arguments after the program's name are parsed into one of four kinds, and only kRun goes
  // on past the switch.
  const oxcatch_run::Parsed parsed = oxcatch_run::parseArguments(args);
  switch (parsed.kind) {
    case oxcatch_run::Parsed::Kind::kHelp:
      std::fputs(voice::usageLine(kName, kSynopsis).c_str(), stdout);
      std::fputs(kHelp, stdout);
      return 0;
    case oxcatch_run::Parsed::Kind::kVersion:
      std::fputs(voice::versionLine(kName).c_str(), stdout);
      return 0;
    // A usage error goes to stderr with the parser's message, and the program exits with voice's
    // usage-error status instead of running anything.
    case oxcatch_run::Parsed::Kind::kUsageError:
      std::fputs(voice::usageError(kName, kSynopsis, parsed.message).c_str(), stderr);
      return voice::kUsageError;
    case oxcatch_run::Parsed::Kind::kRun:
      break;
  }
  // Anything already buffered on stdout is written out before the command or console watch starts.
  std::fflush(stdout);
  // An empty --vcsa value means a command is run. Otherwise the named console screen is watched.
  // Either way the value returned becomes the exit status.
  return parsed.options.vcsa.empty() ? oxcatch_run::runCommand(parsed.options)
                                     : oxcatch_run::watchConsole(parsed.options);
}
