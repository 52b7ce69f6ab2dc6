// oxcatch-run's relay against the same command straight into a pseudo-terminal this benchmark
// owns (the user's terminal) and through `script -q` (another relay with a pseudo-terminal of
// its own), all measured in the same run by the same harness, in interleaved rounds so that a
// busy moment of the machine touches all alike (the best round of each counts):
// - the time of a flood of coloured lines, whose ratio to the direct run is the relay's cost;
// - the time a typed key takes to come back from a command that echoes it: what the relay
//   adds to the direct round trip;
// - how often the relay wakes while the command is quiet, with the hot key alone (/KEY) and with
//   a capture each second (/INTERVAL 1).
// The last lines are the README's rows.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Args = std::vector<std::string>;

// Coloured lines with box characters, the kind of output text art makes.
constexpr const char* kFlood =
    "yes \"$(printf '\\033[1;33;44m\\342\\224\\214\\342\\224\\200\\342\\224\\220 art "
    "\\033[0m\\033[38;5;196mred\\033[0m plain text to the end of the line')\" | head -n 400000";
// A command that sends every key straight back.
constexpr const char* kEcho = "stty raw -echo; exec cat";
constexpr int kRounds = 5;
constexpr int kKeys = 200;                 // round trips a round, of which the median counts
constexpr int kIdleSeconds = 5;            // counted, after
constexpr int kSettleMilliseconds = 1500;  // for the start to settle
constexpr int kReplyTimeoutMs = 2000;
constexpr unsigned short kRows = 25;
constexpr unsigned short kColumns = 80;

// A command in a pseudo-terminal of 80 x 25 the benchmark holds as the user's terminal.
class Terminal {
 public:
  explicit Terminal(const Args& args) {
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kColumns;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
  }
  pid_t pid() const { return pid_; }

  // Everything the command writes until it ends: the bytes.
  size_t readToEnd() {
    std::vector<char> buf(1 << 16);
    size_t bytes = 0;
    for (;;) {
      const ssize_t n = ::read(master_, buf.data(), buf.size());
      if (n <= 0) break;
      bytes += static_cast<size_t>(n);
    }
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return bytes;
  }
  // Types one key and waits for it to come back: whether it did.
  bool echo(char key) {
    if (::write(master_, &key, 1) != 1) return false;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, kReplyTimeoutMs) <= 0) return false;
      char got = 0;
      if (::read(master_, &got, 1) != 1) return false;
      if (got == key) return true;
    }
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

struct Flood {
  size_t bytes = 0;
  double seconds = 1e9;
};

Flood flood(const Args& args) {
  const auto start = Clock::now();
  Terminal t(args);
  Flood f;
  f.bytes = t.readToEnd();
  f.seconds = seconds(Clock::now() - start);
  return f;
}

// The median round trip of a typed key, in microseconds.
double keyRoundTrip(const Args& args) {
  Terminal t(args);
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMilliseconds));
  if (!t.echo('w')) return 1e9;  // the command is up
  std::vector<double> trips;
  for (int i = 0; i < kKeys; ++i) {
    const auto start = Clock::now();
    if (!t.echo(static_cast<char>('a' + i % 26))) return 1e9;
    trips.push_back(seconds(Clock::now() - start) * 1e6);
  }
  std::nth_element(trips.begin(), trips.begin() + kKeys / 2, trips.end());
  return trips[kKeys / 2];
}

// Every time the process's threads went to sleep and woke (their context switches).
long switchesOf(pid_t pid) {
  long total = 0;
  std::error_code ec;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::atol(line.c_str() + line.find(':') + 1);
      }
    }
  }
  return total;
}

// Wake-ups a second of a relay whose command sleeps.
double idleWakeups(const Args& args) {
  Terminal t(args);
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMilliseconds));
  const long before = switchesOf(t.pid());
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  return double(switchesOf(t.pid()) - before) / kIdleSeconds;
}

Args relay(const std::string& folder, const Args& capture, const std::string& command) {
  Args args = {OX_BIN_DIR "/oxcatch-run", "--quiet", "/DIR", folder};
  args.insert(args.end(), capture.begin(), capture.end());
  args.insert(args.end(), {"--", "sh", "-c", command});
  return args;
}

Args script(const std::string& command) {
  return {"script", "-q", "-e", "-c", command, "/dev/null"};
}

// The machine's load average over the last minute: other work slows the relay's three stages
// (the command, the relay, the emulator's thread) more than the direct run's two.
double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

}  // namespace

int main() {
  char folder_template[] = "/tmp/oxcatch-run-bench-XXXXXX";
  if (!::mkdtemp(folder_template)) return 1;
  const std::string folder = folder_template;
  const std::string idle = "sleep " + std::to_string(kIdleSeconds + 30);
  const double load_before = loadAverage();

  Flood direct, relayed, scripted;
  double key_direct = 1e9, key_relayed = 1e9, key_script = 1e9;
  double idle_key = 1e9, idle_interval = 1e9, idle_script = 1e9;
  const auto best = [](Flood& b, const Flood& r) {
    if (r.seconds < b.seconds) b = r;
  };
  for (int i = 0; i < kRounds; ++i) {
    best(direct, flood({"sh", "-c", kFlood}));
    best(relayed, flood(relay(folder, {}, kFlood)));
    best(scripted, flood(script(kFlood)));
    key_direct = std::min(key_direct, keyRoundTrip({"sh", "-c", kEcho}));
    key_relayed = std::min(key_relayed, keyRoundTrip(relay(folder, {}, kEcho)));
    key_script = std::min(key_script, keyRoundTrip(script(kEcho)));
  }
  // Wake-ups are counts, not times: one round each.
  idle_key = idleWakeups(relay(folder, {"/KEY"}, idle));
  idle_interval = idleWakeups(relay(folder, {"/INTERVAL", "1"}, idle));
  idle_script = idleWakeups(script(idle));
  std::filesystem::remove_all(folder);
  const double load_after = loadAverage();

  const auto line = [](const char* what, const Flood& r) {
    std::printf("%-9s %zu bytes in %.3f s (%.1f MB/s)\n", what, r.bytes, r.seconds,
                r.bytes / r.seconds / 1e6);
  };
  line("direct:", direct);
  line("relayed:", relayed);
  line("script:", scripted);
  std::printf("key round trip: direct %.0f us, relayed %.0f us, script %.0f us\n", key_direct,
              key_relayed, key_script);
  std::printf("wake-ups a second, idle: /KEY %.1f, /INTERVAL 1 %.1f, script %.1f\n", idle_key,
              idle_interval, idle_script);
  const double ratio = relayed.seconds / direct.seconds;
  const double script_ratio = scripted.seconds / direct.seconds;
  std::printf(
      "| `oxcatch-run` relay of %.1f MB of coloured lines (`oxcatch_run_benchmarks`, best of %d "
      "interleaved rounds, load average %.1f to %.1f on %u cores) | %.2f s | "
      "the command straight into a pseudo-terminal: %.2f s; `script -q`: %.2f s (%.2fx) | "
      "%.2fx (at most 1.15x, below `script`) |\n",
      relayed.bytes / 1e6, kRounds, load_before, load_after, std::thread::hardware_concurrency(),
      relayed.seconds, direct.seconds, scripted.seconds, script_ratio, ratio);
  std::printf(
      "| `oxcatch-run`: a typed key's round trip through `cat` | %.0f µs (%.0f µs added) | "
      "straight: %.0f µs; `script -q`: %.0f µs (%.0f µs added) | +%.0f µs (about 80 µs) |\n",
      key_relayed, key_relayed - key_direct, key_direct, key_script, key_script - key_direct,
      key_relayed - key_direct);
  std::printf(
      "| `oxcatch-run` idle, the command asleep: wake-ups a second | /KEY: %.1f; /INTERVAL 1: "
      "%.1f | `script -q`: %.1f | (0 and 1) |\n",
      idle_key, idle_interval, idle_script);
  return 0;
}
