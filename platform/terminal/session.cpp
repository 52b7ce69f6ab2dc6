#include "platform/terminal/session.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/core/bios_data.h"
#include "platform/devices/timer.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_file.h"
#include "platform/machine/exit_status.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/tty.h"

namespace term {
namespace {

// Text rows the PC offers after the 8x8 character set is loaded, tallest first: a terminal
// that cannot show them keeps 25.
constexpr int kTallRowChoices[] = {50, 43};
constexpr int kNormalRows = 25;

uint8_t tallRows(const Tty& tty) {
  const auto size = tty.size();
  for (int rows : kTallRowChoices) {
    if (size && size->rows >= rows) return static_cast<uint8_t>(rows);
  }
  return kNormalRows;
}

// The BIOS tick count of this moment of the day, as a PC switched on now would have it.
uint32_t ticksSinceMidnight() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return pc::Timer::ticksAtTimeOfDay(local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec);
}

}  // namespace

std::string dosPath(const std::string& host_path) {
  std::string out;
  if (!host_path.empty() && host_path[0] == '/') out = "C:";
  for (char c : host_path) out += c == '/' ? '\\' : c;
  return out;
}

std::string dosDirectory(const std::filesystem::path& host_folder) {
  std::string s = host_folder.lexically_normal().generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  std::string out;
  for (char c : s) out += c == '/' ? '\\' : c;
  if (out.empty() || out[0] != '\\') out.insert(out.begin(), '\\');
  return out;
}

HostEnding hostEnding(const pc::ExitStatus& status, const std::string& program_name) {
  if (status.dos_error != 0) return {1, "not enough memory to start " + program_name};
  if (!status.failure.empty()) return {1, status.failure};
  return {status.code, {}};
}

int runInTerminal(const pc::Program& program, const std::string& tail,
                  const SessionOptions& options) {
  // Named as the host command is typed.
  std::string command = options.command_name.empty() ? program.name : options.command_name;
  for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A working folder that cannot be found again is no reason to work in the root folder.
  const auto lost = [&](uint16_t error) {
    std::fprintf(stderr, "%s: the working folder cannot be reached (DOS error %u)\n",
                 command.c_str(), static_cast<unsigned>(error));
    return 1;
  };
  uint16_t folder_error = 0;
  const std::optional<std::filesystem::path> found = pc::hostWorkingFolder(folder_error);
  if (!found) return lost(folder_error);
  const std::filesystem::path here = *found;
  Tty tty(STDIN_FILENO, STDOUT_FILENO);
  pc::MachineConfig config;
  config.drive_c = "/";
  const std::string cwd = dosDirectory(here);
  config.cwd = cwd;
  config.tall_rows = tallRows(tty);
  config.start_ticks = ticksSinceMidnight();
  config.host_stdout = options.host_stdout;
  pc::Machine machine(config);
  HostOptions host_options{options.bell, options.full_screen};
  host_options.repeat = options.repeat && std::getenv("OX_NO_REP") == nullptr;
  TerminalHost host(tty, host_options);
  machine.setHost(&host);
  if (cwd.size() > pc::kMaxCurrentDirectoryChars + 1) {
    // No DOS can stand in a folder this deep: the folder becomes drive D: of its own, current,
    // so relative names still reach it and 47h never hands out a cut path.
    machine.dos().mapCurrentDrive('D', here);
  } else if (const uint16_t error = machine.dos().startFolderError()) {
    return lost(error);
  }
  for (const pc::Program& p : options.also_installed) machine.addProgram(p);
  machine.addProgram(program);

  host.begin(machine);
  int code = 0;
  std::string failure;
  try {
    const HostEnding ending = hostEnding(machine.exec(program, tail), program.name);
    code = ending.code;
    failure = ending.reason;
  } catch (const pc::MachineHalted& h) {
    failure = h.why;
    code = h.exit_code;
  } catch (const std::exception& e) {
    failure = std::string("the virtual PC stopped: ") + e.what();
    code = 70;
  }
  host.end(machine);
  machine.setHost(nullptr);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s: %s\n", command.c_str(), failure.c_str());
  }
  return code;
}

}  // namespace term
