// Bytes and time of a command's output reaching the terminal directly, through oxcatch-run's
// relay and through `script -q` (another relay with a pseudo-terminal of its own), in the same
// run and by the same harness: the relay's cost is its ratio to the direct run. The last line
// is the README's row.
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
  Result direct{0, 1e9}, relayed{0, 1e9}, script{0, 1e9};
  const auto keepBest = [](Result& best, const Result& r) {
    if (r.seconds < best.seconds) best = r;
  };
  // Interleaved rounds, so that a busy moment of the machine touches all three alike.
  for (int i = 0; i < kRounds; ++i) {
    keepBest(direct, run({"sh", "-c", kCommand}));
    keepBest(relayed, run({relay, "--quiet", "/DIR", "/tmp", "--", "sh", "-c", kCommand}));
    keepBest(script, run({"script", "-q", "-e", "-c", kCommand, "/dev/null"}));
  }
  const auto line = [](const char* what, const Result& r) {
    std::printf("%-9s %zu bytes in %.3f s (%.1f MB/s)\n", what, r.bytes, r.seconds,
                r.bytes / r.seconds / 1e6);
  };
  line("direct:", direct);
  line("relayed:", relayed);
  line("script:", script);
  const double ratio = relayed.seconds / direct.seconds;
  const double script_ratio = script.seconds / direct.seconds;
  std::printf("time ratio relayed/direct: %.2f, script/direct: %.2f\n", ratio, script_ratio);
  std::printf(
      "| `oxcatch-run` relay of %.1f MB of coloured lines (`oxcatch_run_benchmarks`) | %.2f s | "
      "the command straight into a pseudo-terminal: %.2f s; `script -q`: %.2f s (%.2fx) | "
      "%.2fx (at most 1.15x, below `script`) |\n",
      relayed.bytes / 1e6, relayed.seconds, direct.seconds, script.seconds, script_ratio, ratio);
  return 0;
}
