// Runs a program of the virtual PC in the terminal the host command was started from: drive C:
// is the host's root folder and the current directory the host's current directory.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine/exit_status.h"
#include "platform/machine/program.h"

namespace term {

struct SessionOptions {
  bool bell = true;
  bool repeat = true;  // REP may be used where the terminal proves it (--no-rep, OX_NO_REP: never)
  bool full_screen = false;  // the screen is shown from the start (a DOS session)
  bool host_stdout = true;   // DOS standard output goes to the terminal as ordinary text
  std::vector<pc::Program> also_installed;  // programs the PC knows besides the one started
  std::string command_name;  // the host command, for its messages (the program's name if empty)
};

// Runs `program` with this command tail and returns its exit code; a failure the program
// reported gives 1 with its reason on stderr, though the program itself ended with 0.
int runInTerminal(const pc::Program& program, const std::string& tail,
                  const SessionOptions& options);

// How the host command ends once the program has: the exit status, and the one line for stderr
// (empty when the program did what was asked). A program that says why it failed gives 1
// whatever its own exit code, which stays DOS's business.
struct HostEnding {
  int code = 0;
  std::string reason;
};
HostEnding hostEnding(const pc::ExitStatus& status, const std::string& program_name);

// A host path in DOS spelling on drive C: (the host's root): "/home/me/f.oxf" becomes
// "C:\home\me\f.oxf", "art/FONTS" becomes "art\FONTS".
std::string dosPath(const std::string& host_path);
// The host's folder as the current directory of drive C:, e.g. "\home\me".
std::string dosDirectory(const std::filesystem::path& host_folder);

}  // namespace term
