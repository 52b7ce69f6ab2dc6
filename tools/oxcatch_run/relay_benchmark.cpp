// Bytes and time of a command's output reaching the terminal directly and through
// oxcatch-run's relay, in the same run: the relay's cost is the ratio of the two.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Coloured lines with box characters, the kind of output text art makes.
constexpr const char* kCommand =
    "yes \"$(printf '\\033[1;33;44m\\342\\224\\214\\342\\224\\200\\342\\224\\220 art "
    "\\033[0m\\033[38;5;196mred\\033[0m plain text to the end of the line')\" | head -n 400000";

struct Result {
  size_t bytes = 0;
  double seconds = 0;
};

// Runs argv in a pseudo-terminal of 80 x 25 that the benchmark reads as the user's terminal.
Result run(const std::vector<std::string>& args) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  Result r;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = ::read(master, buf.data(), buf.size());
    if (n <= 0) break;
    r.bytes += static_cast<size_t>(n);
  }
  ::waitpid(pid, nullptr, 0);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(master);
  return r;
}

}  // namespace

int main() {
  const std::string relay = OX_BIN_DIR "/oxcatch-run";
  constexpr int kRounds = 5;
  Result direct_best{0, 1e9};
  Result relay_best{0, 1e9};
  for (int i = 0; i < kRounds; ++i) {
    const Result d = run({"sh", "-c", kCommand});
    const Result r = run({relay, "--quiet", "/DIR", "/tmp", "--", "sh", "-c", kCommand});
    if (d.seconds < direct_best.seconds) direct_best = d;
    if (r.seconds < relay_best.seconds) relay_best = r;
  }
  std::printf("direct:  %zu bytes in %.3f s (%.1f MB/s)\n", direct_best.bytes,
              direct_best.seconds, direct_best.bytes / direct_best.seconds / 1e6);
  std::printf("relayed: %zu bytes in %.3f s (%.1f MB/s)\n", relay_best.bytes, relay_best.seconds,
              relay_best.bytes / relay_best.seconds / 1e6);
  std::printf("time ratio relayed/direct: %.2f\n", relay_best.seconds / direct_best.seconds);
  return 0;
}
