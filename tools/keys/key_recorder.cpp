// Records what a terminal sends for each key of a list. It sets the terminal up exactly as the
// programs do (the same Tty), notes the terminal's answer to that set-up, then for each line of
// the list runs xdotool with the line's arguments, so the X server presses the keys, and keeps
// the bytes that arrive until the terminal has been quiet for a while.
//
// Usage: key_recorder LIST OUTPUT "TERMINAL VERSION"
// LIST lines: key name, a tab, xdotool's arguments; '#' starts a comment.
// OUTPUT lines: "terminal<TAB>name version", "setup<TAB>bytes", then "key<TAB>name<TAB>bytes",
// bytes written as printable ASCII with "\\" for a backslash and "\xHH" for everything else.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/tty.h"

namespace {

// A key's bytes are complete once the terminal says nothing more for this long.
constexpr int kQuietMs = 250;
// A terminal busy with a key of its own may take this long to send the next.
constexpr int kBusyMs = 1500;
constexpr auto kLongestKey = std::chrono::seconds(4);

std::string escaped(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c > 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

std::string collect(term::Tty& tty, int quiet_ms = kQuietMs) {
  std::string bytes;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const size_t before = bytes.size();
    if (!tty.read(bytes, quiet_ms)) break;
    if (bytes.size() == before) break;
    if (std::chrono::steady_clock::now() - start > kLongestKey) break;
  }
  return bytes;
}

constexpr char kDeviceAttributesQuery[] = "\x1b[c";

std::string collectUntilAttributes(term::Tty& tty) {
  std::string bytes;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < kLongestKey) {
    tty.read(bytes, kQuietMs);
    const size_t answer = bytes.find("\x1b[?");
    if (answer != std::string::npos && bytes.find('c', answer) != std::string::npos) break;
  }
  return bytes;
}

bool runXdotool(const std::string& arguments) {
  std::vector<std::string> words{"xdotool"};
  std::istringstream in(arguments);
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: key_recorder LIST OUTPUT \"TERMINAL VERSION\"\n";
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  // Some terminals open another window running the same command for a key of theirs (mlterm's
  // Ctrl-F1): the copy in it finds the recording taken and leaves at once.
  const int lock = open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
    std::cerr << "key_recorder: " << argv[2] << " is being recorded already\n";
    return 3;
  }
  std::ofstream out(argv[2], std::ios::trunc);
  out << "terminal\t" << argv[3] << "\n";
  int failures = 0;
  // Without a window manager nothing gives the terminal the keyboard focus, and some terminals
  // (alacritty) ignore the modifiers of keys typed into a window without it.
  // Terminals that do not say which window is theirs (qterminal sets WINDOWID to 0) are found
  // by their process.
  const char* window = std::getenv("WINDOWID");
  if (window && std::atol(window) != 0) {
    runXdotool(std::string("windowfocus --sync ") + window);
  } else {
    runXdotool("search --sync --onlyvisible --pid " + std::to_string(getppid()) +
               " . windowfocus --sync");
  }
  {
    term::Tty tty(0, 1);
    // Every terminal answers the device attributes query, and only after what it had to say
    // about the set-up (kitty's keyboard flags): its answer ends the set-up's part.
    tty.write(kDeviceAttributesQuery);
    out << "setup\t" << escaped(collectUntilAttributes(tty)) << "\n";
    tty.write("Recording keys...\r\n");
    for (std::string line; std::getline(list, line);) {
      if (line.empty() || line[0] == '#') continue;
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const std::string name = line.substr(0, tab);
      tty.write(name + "\r\n");
      if (!runXdotool(line.substr(tab + 1))) ++failures;
      std::string bytes = collect(tty);
      // Nothing yet: the terminal may be busy with a key before (a zoom redraws every cell).
      if (bytes.empty()) bytes = collect(tty, kBusyMs);
      out << "key\t" << name << "\t" << escaped(bytes) << "\n";
      out.flush();
      // A key the terminal kept may have opened its menu, which would take the keys after it:
      // Esc closes it (or arrives, and is dropped).
      if (bytes.empty()) {
        runXdotool("key Escape");
        collect(tty, kBusyMs);
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
