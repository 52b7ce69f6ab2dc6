/*
 * Two ways of taking screen captures share the Capturer, which names and writes each screen file,
 * its optional PNG and HTML companions, rings bells and keeps the /SINGLE or /INTERVAL timer.
 * runCommand runs the command on a new pseudo-terminal and relays its output both to the user's
 * terminal and to a ScreenKeeper. It passes the user's keys through HotKeys, which either forwards
 * them or asks for a capture or help, shown as a brief note on the bottom row. watchConsole
 * instead rereads a Linux vcsa device whenever a capture is due, and polls the console's shift
 * state every 100 ms for the hot key. Both loops wait in poll on descriptors only: a signalfd,
 * timerfds and the data streams.
 */
#include "tools/oxcatch_run/run.h"

#include <fcntl.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "tools/oxcatch_run/cells.h"
#include "tools/oxcatch_run/emulator.h"
#include "tools/oxcatch_run/hot_key.h"
#include "tools/oxcatch_run/pictures.h"
#include "tools/oxcatch_run/screen_file.h"
#include "tools/oxcatch_run/screen_keeper.h"

namespace oxcatch_run {
namespace {

constexpr char kBell = 0x07;
constexpr int kFailureBells = 3;
constexpr const char* kNotePrefix = "oxcatch-run: ";
constexpr uint64_t kNoteMs = 1500;
constexpr uint64_t kHelpMs = 6000;
constexpr const char* kPngExtension = ".PNG";
constexpr const char* kHtmlExtension = ".HTML";
constexpr unsigned short kDefaultColumns = 80;
constexpr unsigned short kDefaultRows = 25;
// Each relay read, in either direction, moves at most this many bytes.
constexpr size_t kReadBlock = 65536;
constexpr uint64_t kMinimumIntervalMs = 55;  // one PC timer tick
// How often watchConsole asks the console for its shift state.
constexpr long kShiftPollMs = 100;
// Shell exit conventions: 126 when the command exists but cannot run, 127 when it is not found,
// and 128 plus the signal number when it was killed, so SIGTERM (15) gives 143.
constexpr int kExitCannotRun = 126;
constexpr int kExitNotFound = 127;
constexpr int kExitSignalBase = 128;

// Sent in a single write to stderr; a failed or short write is ignored.
void say(const std::string& line) {
  const std::string text = "oxcatch-run: " + line + "\n";
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// The local date as CCYYMMDD.
std::string today() {
  // If localtime_r fails the result is an empty string, which is still passed on to
  // screenFileBytes.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  if (::localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

// Declared first so that the string overload just below can call it.
bool writeAll(int fd, const char* data, size_t size);
bool writeAll(int fd, const std::string& bytes) {
  return writeAll(fd, bytes.data(), bytes.size());
}

// Retries on EINTR and, on EAGAIN, waits in poll until the descriptor can take more. This matters
// once the master is made non-blocking near the end of runCommand. Any other error, or a write of
// zero bytes, returns false, and the rest of the data is dropped.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Owns a file descriptor.
class Fd {
 public:
  // Sole owner of the descriptor: copying is deleted, and reset closes the old descriptor before
  // taking the new one.
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The user's terminal in raw mode while the command runs, restored on every way out.
class RawTerminal {
 public:
  RawTerminal() {
    // When stdin is not a terminal, tcgetattr fails, nothing changes, and the destructor restores
    // nothing.
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    ::cfmakeraw(&raw);
    // Keys typed ahead stay for the command.
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0) active_ = true;
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  ~RawTerminal() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }

 private:
  termios saved_{};
  bool active_ = false;
};

// The signals the loop reads through a descriptor instead of handlers.
class Signals {
 public:
  // Blocking the signals makes them queue for the signalfd instead of running default actions. The
  // old mask is kept so the forked child can restore it before exec. The descriptor is
  // non-blocking, so next() returns 0 once the queue is empty.
  Signals() {
    sigemptyset(&set_);
    for (int s : {SIGCHLD, SIGWINCH, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set_, s);
    ::sigprocmask(SIG_BLOCK, &set_, &old_);
    fd_.reset(::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK));
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;
  ~Signals() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  int fd() const { return fd_.get(); }
  const sigset_t& oldMask() const { return old_; }
  // The next signal, or 0.
  int next() {
    signalfd_siginfo info{};
    if (::read(fd_.get(), &info, sizeof info) != sizeof info) return 0;
    return static_cast<int>(info.ssi_signo);
  }

 private:
  sigset_t set_{};
  sigset_t old_{};
  Fd fd_;
};

// Non-blocking, so drainTimer returns false instead of waiting when poll reports no expiry.
int makeTimer() {
  return ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
}

// A repeat of 0 makes a one-shot timer. For example, 1500 ms becomes 1 s plus 500000000 ns.
void armTimer(int fd, uint64_t first_ms, uint64_t repeat_ms) {
  itimerspec due{};
  if (first_ms == 0) first_ms = 1;  // a zero time would disarm the timer
  due.it_value.tv_sec = static_cast<time_t>(first_ms / 1000);
  due.it_value.tv_nsec = static_cast<long>(first_ms % 1000) * 1000000;
  due.it_interval.tv_sec = static_cast<time_t>(repeat_ms / 1000);
  due.it_interval.tv_nsec = static_cast<long>(repeat_ms % 1000) * 1000000;
  ::timerfd_settime(fd, 0, &due, nullptr);
}

void disarmTimer(int fd) {
  const itimerspec off{};
  ::timerfd_settime(fd, 0, &off, nullptr);
}

// The read returns the number of expirations since the last read. It fails with EAGAIN when there
// are none, which gives false.
bool drainTimer(int fd) {
  uint64_t expirations = 0;
  return ::read(fd, &expirations, sizeof expirations) == sizeof expirations;
}

// Captures, the timers and the signals of one run: what both screen sources share.
class Capturer {
 public:
  // A run with a terminal of its own confirms a capture on the screen; the console watcher,
  // with a bell.
  Capturer(const Options& o, bool ring_on_success)
      : options_(o),
        namer_(o.directory, o.format, companionsOf(o)),
        ring_on_success_(ring_on_success) {
    // The timer always exists so poll always has a descriptor, but it is armed only for /SINGLE
    // and /INTERVAL. /INTERVAL with 1 tick gives 54 ms (10000 / 182), first firing after 54 ms and
    // then repeating every max(54, 55) = 55 ms. /SINGLE with 0 ticks becomes 1 ms in armTimer.
    mode_ = o.mode;
    timer_.reset(makeTimer());
    if (mode_ != Mode::kHotKey) {
      const uint64_t ms = ticksToMilliseconds(o.ticks);
      armTimer(timer_.get(), ms, mode_ == Mode::kInterval ? std::max(ms, kMinimumIntervalMs) : 0);
    }
  }
  int timerFd() const { return timer_.get(); }
  Mode mode() const { return mode_; }
  const std::string& lastError() const { return last_error_; }
  const std::string& lastName() const { return last_name_; }
  bool failed() const { return !last_error_.empty(); }

  // Whether a timer expiry is a capture due; a single capture leaves only the hot key.
  bool due() {
    if (!drainTimer(timer_.get())) return false;
    if (mode_ == Mode::kSingle) {
      mode_ = Mode::kHotKey;
      disarmTimer(timer_.get());
    }
    return true;
  }
  void onTimer(const Screen& screen) {
    if (due()) capture(screen);
  }

  // There are three failure points: a screen too large for the format (no bytes), FileNamer::write
  // failing, and a companion picture failing. last_name_ is set as soon as the file itself is
  // written. last_error_ is never cleared, so failed() reports any failure earlier in the run.
  bool capture(const Screen& screen) {
    const std::optional<std::string> bytes = screenFileBytes(options_.format, screen, today());
    std::string error;
    if (!bytes) {
      error = "a screen of " + std::to_string(screen.columns) + " columns and " +
              std::to_string(screen.rows) + " rows is too large for this format";
    } else if (const std::optional<std::string> name = namer_.write(*bytes, error)) {
      last_name_ = *name;
      if (writePictures(screen, *name, error)) {
        if (ring_on_success_) signal(1);
        return true;
      }
    }
    last_error_ = "capture failed: " + error;
    signal(kFailureBells);
    // As in the DOS capture, a failed interval capture ends the interval; the hot key stays.
    if (mode_ == Mode::kInterval) {
      mode_ = Mode::kHotKey;
      disarmTimer(timer_.get());
    }
    return false;
  }

 private:
  // The extensions FileNamer is told about, PNG before HTML, matching the options.
  static std::vector<std::string> companionsOf(const Options& o) {
    std::vector<std::string> out;
    if (o.png) out.push_back(kPngExtension);
    if (o.html) out.push_back(kHtmlExtension);
    return out;
  }

  // The pictures beside the capture: SCRNnnnn.PNG and SCRNnnnn.HTML.
  bool writePictures(const Screen& screen, const std::string& name, std::string& error) {
    if (options_.png) {
      const std::optional<std::string> png = pngOfScreen(screen, error);
      if (!png || !namer_.writeCompanion(name, kPngExtension, *png, error)) return false;
    }
    if (options_.html) {
      // The page title is the file name without its folder. With no slash, find_last_of gives
      // npos, npos + 1 wraps to 0, and the title is the whole name.
      const std::string title = name.substr(name.find_last_of('/') + 1);
      if (!namer_.writeCompanion(name, kHtmlExtension, htmlOfScreen(screen, title), error)) {
        return false;
      }
    }
    return true;
  }

  // Bells are silenced by --quiet and when stderr is not a terminal. Failures ring kFailureBells
  // times, success once.
  void signal(int bells) const {
    if (options_.quiet || !::isatty(STDERR_FILENO)) return;
    const std::string text(static_cast<size_t>(bells), kBell);
    (void)!::write(STDERR_FILENO, text.data(), text.size());
  }

  // Held by reference, so the Options passed in must outlive the Capturer.
  const Options& options_;
  FileNamer namer_;
  bool ring_on_success_;
  Mode mode_;
  Fd timer_;
  std::string last_error_;
  std::string last_name_;
};

// Takes the first of stdin, stdout and stderr that reports a non-zero size; otherwise 80 columns
// by 25 rows.
winsize terminalSize() {
  winsize ws{};
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return ws;
  }
  ws.ws_row = kDefaultRows;
  ws.ws_col = kDefaultColumns;
  return ws;
}

int exitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return kExitSignalBase + WTERMSIG(status);
  return 1;
}

}  // namespace

// The folder is checked before the terminal or the command is touched, so a bad /DIR fails without
// running anything.
int runCommand(const Options& options) {
  if (const auto problem = folderProblem(options.directory)) {
    say("cannot write screen files to \"" + options.directory + "\": " + *problem);
    return 1;
  }
  // The signals are blocked before the fork, so a SIGCHLD from a command that ends at once is
  // queued for the signalfd and not lost.
  Signals signals;
  winsize size = terminalSize();
  int master = -1;
  int slave = -1;
  // The command's terminal starts with the user's size, or 80 by 25.
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    say(std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
    return 1;
  }
  Fd master_fd(master);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  // The pipe is close-on-exec. A successful exec closes the write end and the parent's read sees
  // end of file; a failed exec writes its errno there first.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    say(std::string("cannot start the command: ") + std::strerror(errno));
    return 1;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    say(std::string("cannot start the command: ") + std::strerror(errno));
    return 1;
  }
  if (child == 0) {
    ::sigprocmask(SIG_SETMASK, &signals.oldMask(), nullptr);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    // The slave is closed only if it is not one of descriptors 0 to 2, which now hold its copies.
    if (slave > STDERR_FILENO) ::close(slave);
    std::vector<char*> argv;
    for (const std::string& a : options.command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    const int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(kExitNotFound);
  }
  ::close(slave);
  ::close(report[1]);
  int exec_error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // A full errno arrived, so exec failed: the child is reaped, ENOENT maps to 127 and anything
  // else to 126.
  if (got == sizeof exec_error) {
    int status = 0;
    ::waitpid(child, &status, 0);
    say("cannot run \"" + options.command[0] + "\": " + std::strerror(exec_error));
    return exec_error == ENOENT ? kExitNotFound : kExitCannotRun;
  }

  // This inner scope ends before the last error is printed, so the terminal is out of raw mode and
  // the other objects are gone when say writes.
  int exit_code = 0;
  std::string last_error;
  {
    RawTerminal raw;
    ScreenKeeper keeper(size.ws_row, size.ws_col);
    Capturer capturer(options, false);
    HotKeys hot_keys(options.prefix, options.key_mask);
    // Notes (a capture's file name, the help) go on the terminal's bottom row for a moment;
    // the row comes back from the emulator's cells, not from the command.
    const bool notes = ::isatty(STDOUT_FILENO);
    Fd note_timer(makeTimer());
    bool note_shown = false;
    bool input_open = true;
    bool output_open = true;
    std::optional<int> status;
    std::string buffer(kReadBlock, '\0');

    // The text is padded or cut to the screen width and drawn in reverse video on the bottom row.
    // The cursor is then put back where the emulator says it is. A one-shot timer clears the note
    // after ms.
    const auto showNote = [&](std::string text, uint64_t ms) {
      if (!notes) return;
      keeper.withScreen([&](const Emulator& e) {
        const auto width = static_cast<size_t>(e.columns());
        text.resize(width, ' ');
        writeAll(STDOUT_FILENO, "\x1b[" + std::to_string(e.rows()) + ";1H\x1b[0;7m" + text +
                                    "\x1b[0m" + e.restoreCursor());
      });
      note_shown = true;
      armTimer(note_timer.get(), ms, 0);
    };
    // The bottom row is redrawn from the emulator's cells, so the command's own text comes back
    // without the command writing anything.
    const auto clearNote = [&] {
      if (!note_shown) return;
      note_shown = false;
      disarmTimer(note_timer.get());
      keeper.withScreen([&](const Emulator& e) {
        writeAll(STDOUT_FILENO, e.redrawRow(e.rows() - 1) + e.restoreCursor());
      });
    };
    // A success note is suppressed by --quiet; a failure note is always shown.
    const auto captureNow = [&] {
      clearNote();
      Screen screen;
      keeper.withScreen([&](const Emulator& e) { screen = e.screen(); });
      if (capturer.capture(screen)) {
        if (!options.quiet) showNote(kNotePrefix + capturer.lastName(), kNoteMs);
      } else {
        showNote(kNotePrefix + capturer.lastError(), kNoteMs);
      }
    };

    // Returns false only on end of file or a real error, which also stops the main loop. EINTR and
    // EAGAIN count as "still open".
    const auto relayOutput = [&] {
      const ssize_t n = ::read(master, buffer.data(), buffer.size());
      if (n > 0) {
        // The terminal first; the emulator takes its copy on its own thread.
        writeAll(STDOUT_FILENO, buffer.data(), static_cast<size_t>(n));
        keeper.feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
        return true;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
      output_open = false;  // EIO: every copy of the terminal's other side is closed
      return false;
    };
    // The same buffer serves output and input; that works because each relay finishes with it
    // before returning.
    const auto relayInput = [&] {
      const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
      if (n <= 0) {
        input_open = false;
        // The end of input that is not a terminal ends the command's input too.
        termios t{};
        // The EOF character comes from the pseudo-terminal's own settings, so the command's line
        // discipline reads it as end of input.
        if (!::isatty(STDIN_FILENO) && ::tcgetattr(master, &t) == 0) {
          writeAll(master, reinterpret_cast<const char*>(&t.c_cc[VEOF]), 1);
        }
        return;
      }
      // A key puts back the row under a note.
      clearNote();
      // HotKeys may swallow prefix bytes and hand them back later as kSend, so the command sees
      // only what HotKeys passes on.
      for (const HotKeys::Action& action :
           hot_keys.read(std::string_view(buffer.data(), static_cast<size_t>(n)))) {
        switch (action.kind) {
          case HotKeys::Action::Kind::kSend:
            writeAll(master, action.bytes.data(), action.bytes.size());
            break;
          case HotKeys::Action::Kind::kCapture:
            captureNow();
            break;
          case HotKeys::Action::Kind::kHelp:
            showNote(kNotePrefix + hot_keys.help(), kHelpMs);
            break;
        }
      }
    };

    // The loop ends when the command's output side closes or its exit status is collected.
    while (output_open && !status) {
      // Once input has closed its slot gets -1, which poll skips, so stdin is no longer watched.
      pollfd fds[5] = {{master, POLLIN, 0},
                       {signals.fd(), POLLIN, 0},
                       {capturer.timerFd(), POLLIN, 0},
                       {input_open ? STDIN_FILENO : -1, POLLIN, 0},
                       {note_timer.get(), POLLIN, 0}};
      if (::poll(fds, 5, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // Signals first: a resize reaches the command before the keys typed after it.
      if (fds[1].revents & POLLIN) {
        // Every queued signal is read, because next() returns 0 once the queue is empty.
        while (const int s = signals.next()) {
          if (s == SIGWINCH) {
            size = terminalSize();
            ::ioctl(master, TIOCSWINSZ, &size);
            keeper.resize(size.ws_row, size.ws_col);
            // The note is not redrawn over: the command is expected to redraw its own screen after
            // the resize.
            note_shown = false;  // the command draws its screen again
          } else if (s == SIGCHLD) {
            int st = 0;
            // WNOHANG, because a SIGCHLD may also come from a stopped child; only a real reap
            // records the status.
            if (::waitpid(child, &st, WNOHANG) == child) status = st;
          } else {
            // To the job in front on the command's terminal, as a terminal's own keys would.
            const pid_t front = ::tcgetpgrp(master);
            ::kill(front > 0 ? -front : -child, s);
          }
        }
      }
      // Output is relayed before input, so keys are handled against the newest screen.
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) relayOutput();
      if (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) relayInput();
      // due() both drains the timer and tells whether a capture is due.
      if ((fds[2].revents & POLLIN) && capturer.due()) captureNow();
      if ((fds[4].revents & POLLIN) && drainTimer(note_timer.get())) clearNote();
    }
    // What the command wrote before it ended still reaches the screen.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // A poll timeout of 0 drains only what is already buffered, then stops.
    while (output_open) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !relayOutput()) break;
    }
    clearNote();
    // If the SIGCHLD was not handled in the loop, this blocking wait collects the status, retrying
    // after EINTR.
    if (!status) {
      int st = 0;
      while (::waitpid(child, &st, 0) < 0 && errno == EINTR) {
      }
      status = st;
    }
    exit_code = exitStatus(*status);
    // The error is copied out because the Capturer is destroyed at the end of this scope.
    last_error = capturer.lastError();
  }
  if (!last_error.empty()) say(last_error);
  return exit_code;
}

namespace {

// The header plus 255 rows by 255 columns of two bytes each (character and attribute).
constexpr size_t kMaxVcsaBytes = kVcsaHeaderBytes + 255 * 255 * 2;

// pread at explicit offsets rereads the device from the start on every call with no seek. It stops
// at end of file or after kMaxVcsaBytes + 1 bytes.
std::optional<std::string> readWhole(int fd) {
  std::string bytes(kMaxVcsaBytes + 1, '\0');
  size_t used = 0;
  while (used < bytes.size()) {
    const ssize_t n =
        ::pread(fd, bytes.data() + used, bytes.size() - used, static_cast<off_t>(used));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

// The console behind a vcsa device: /dev/vcsaN is /dev/ttyN, /dev/vcsa the one in front.
std::optional<std::string> consoleOf(const std::string& vcsa) {
  constexpr std::string_view kDevice = "/dev/vcsa";
  if (vcsa.rfind(kDevice, 0) != 0) return std::nullopt;
  const std::string number = vcsa.substr(kDevice.size());
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return "/dev/tty" + (number.empty() ? std::string("0") : number);
}

// Bits of the console's shift state (<linux/keyboard.h> clashes with <sys/wait.h>).
constexpr int KG_SHIFT = 0;
constexpr int KG_CTRL = 2;
constexpr int KG_ALT = 3;
constexpr int KG_SHIFTL = 4;
constexpr int KG_SHIFTR = 5;

// The shift keys of the hot key mask, in the console's shift-state bits.
bool maskHeld(uint8_t mask, unsigned state) {
  const auto has = [&](int bit) { return (state >> bit) & 1; };
  const bool sided = has(KG_SHIFTL) || has(KG_SHIFTR);
  // Keymaps that do not tell the two Shift keys apart report either one as Shift.
  const bool left = has(KG_SHIFTL) || (!sided && has(KG_SHIFT));
  const bool right = has(KG_SHIFTR) || (!sided && has(KG_SHIFT));
  return (!(mask & 0x08) || has(KG_ALT)) && (!(mask & 0x04) || has(KG_CTRL)) &&
         (!(mask & 0x02) || left) && (!(mask & 0x01) || right);
}

}  // namespace

int watchConsole(const Options& options) {
  if (const auto problem = folderProblem(options.directory)) {
    say("cannot write screen files to \"" + options.directory + "\": " + *problem);
    return 1;
  }
  Fd screen_fd(::open(options.vcsa.c_str(), O_RDONLY | O_CLOEXEC));
  if (screen_fd.get() < 0) {
    const int error = errno;
    say("cannot read " + options.vcsa + ": " + std::strerror(error) +
        (error == EACCES ? " (reading a console's screen needs read permission on it: root or "
                           "the group that owns it, usually tty)"
                         : ""));
    return 1;
  }
  // Each call rereads the whole device, so every capture gets the console as it is now.
  const auto readScreen = [&]() -> std::optional<Screen> {
    const std::optional<std::string> bytes = readWhole(screen_fd.get());
    if (!bytes) return std::nullopt;
    return parseVcsa(*bytes);
  };
  // The device is read once at the start, so a wrong path fails before any capture is attempted.
  if (!readScreen()) {
    say(options.vcsa + " is not a console screen: its size does not match its rows and columns");
    return 1;
  }

  // The hot key reads the console's shift keys, which needs the console itself.
  Fd console;
  // The shift state is read only for /dev/vcsa paths. The first ioctl checks access, and on
  // failure the hot key is dropped, not the whole run.
  if (const auto tty = consoleOf(options.vcsa)) {
    console.reset(::open(tty->c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    char request = TIOCL_GETSHIFTSTATE;
    if (console.get() < 0 || ::ioctl(console.get(), TIOCLINUX, &request) != 0) {
      say("no hot key: reading the shift keys needs read access to " + *tty + " (" +
          std::strerror(errno) + ")");
      console.reset();
    }
  }
  // Hot-key mode needs the console. The message is printed only when the path is not a vcsa
  // device, since a denied console was already reported above.
  if (console.get() < 0 && options.mode == Mode::kHotKey) {
    if (!consoleOf(options.vcsa)) say("no hot key without a console: use /SINGLE or /INTERVAL");
    return 1;
  }

  Signals signals;
  // The console watcher has no screen of its own for notes, so a successful capture rings one
  // bell.
  Capturer capturer(options, true);
  Fd shift_timer;
  if (console.get() >= 0) {
    shift_timer.reset(makeTimer());
    armTimer(shift_timer.get(), kShiftPollMs, kShiftPollMs);
  }
  bool held = false;
  // A timed capture goes through onTimer, which drains the timer itself. It returns false only
  // when the device can no longer be read, which ends the run with status 1.
  const auto captureNow = [&](bool timed) {
    const std::optional<Screen> screen = readScreen();
    if (!screen) {
      say(options.vcsa + " could not be read as a console screen");
      return false;
    }
    if (timed) {
      capturer.onTimer(*screen);
    } else {
      capturer.capture(*screen);
    }
    return true;
  };
  for (;;) {
    // A single capture with no hot key to wait for ends the run.
    if (console.get() < 0 && capturer.mode() == Mode::kHotKey) break;
    pollfd fds[3] = {
        {signals.fd(), POLLIN, 0}, {capturer.timerFd(), POLLIN, 0}, {shift_timer.get(), POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // One signal per wake-up is read. Only the four ending signals stop the loop; SIGCHLD and
    // SIGWINCH are read and ignored.
    if (fds[0].revents & POLLIN) {
      const int s = signals.next();
      if (s == SIGINT || s == SIGTERM || s == SIGHUP || s == SIGQUIT) break;
    }
    if ((fds[1].revents & POLLIN) && !captureNow(true)) return 1;
    if (fds[2].revents & POLLIN) {
      // The expiry count is discarded; the shift state is read once however many polls were
      // missed.
      drainTimer(shift_timer.get());
      char request = TIOCL_GETSHIFTSTATE;
      if (::ioctl(console.get(), TIOCLINUX, &request) == 0) {
        // The ioctl writes the shift state over the request byte, so request now holds the state
        // bits.
        const bool now = maskHeld(options.key_mask, static_cast<uint8_t>(request));
        // The capture comes when the whole combination is first held, once per press.
        if (now && !held && !captureNow(false)) return 1;
        // held follows the state, so a capture needs the combination to be released and pressed
        // again.
        held = now;
      }
    }
  }
  // The run reports failure if any capture failed, even when later ones succeeded.
  if (capturer.failed()) {
    say(capturer.lastError());
    return 1;
  }
  return 0;
}

}  // namespace oxcatch_run
