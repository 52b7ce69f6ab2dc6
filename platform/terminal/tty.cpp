#include "platform/terminal/tty.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "platform/core/keys.h"

// Only a build with a sanitizer links its runtime, which a crash report goes through.
#if defined(__SANITIZE_ADDRESS__) && defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define OX_HAVE_SANITIZER_DEATH_CALLBACK 1
#endif
#endif

namespace term {
namespace {

// Modes switched on while a program runs: the kitty keyboard protocol (disambiguated keys,
// press/repeat/release events, every key as an escape code, with its text), xterm's modified
// forms of other keys and bracketed paste (pasted text marked as such, never taken for keys).
// The query after them learns whether kitty's events come. The keypad stays in its normal mode:
// in application mode PuTTY sends its / * - as PF2-PF4 (F2-F4 here), and st's normal forms of
// Ins and Del are understood as they are.
constexpr char kKeyModesOn[] = "\x1b[>27u\x1b[>4;2m\x1b[?2004h\x1b[?u";
// Undone in reverse, with the colours, the cursor and its shape back to the terminal's own, and
// ASCII in place of the line-drawing set (a frame cut short may have left it in).
constexpr char kKeyModesOff[] = "\x1b[?2004l\x1b[>4m\x1b[<u";
constexpr char kLookOff[] = "\x1b[0m\x1b(B\x1b[?25h\x1b[0 q";

// Bits of the Linux console's shift state (TIOCLINUX subcode 6).
constexpr uint8_t kKgShift = 1 << 0;
constexpr uint8_t kKgCtrl = 1 << 2;
constexpr uint8_t kKgAlt = 1 << 3;
constexpr uint8_t kKgShiftL = 1 << 4;
constexpr uint8_t kKgShiftR = 1 << 5;
constexpr uint8_t kKgCtrlL = 1 << 6;
constexpr uint8_t kKgCtrlR = 1 << 7;

// What a signal handler needs to put the terminal back. Signal handlers cannot reach an
// object, so this one record is shared with them; only async-signal-safe calls touch it.
struct RestoreState {
  std::atomic<bool> active{false};
  int in_fd = 0;
  int out_fd = 1;
  bool have_termios = false;
  termios saved{};
  std::atomic<bool> in_screen{false};
  std::atomic<int> exit_row{0};
  std::atomic<bool> exit_below{false};
  std::atomic<bool> resized{false};
  termios raw{};
  // A byte written here wakes a wait for input (a resize, a return from suspension).
  int wake_fd = -1;
};
RestoreState g_restore;

constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS,  SIGILL, SIGFPE};
struct sigaction g_previous[NSIG];

void writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Async-signal-safe: no allocation, no locks.
void restoreTerminal() {
  if (!g_restore.active.exchange(false)) return;
  char buf[96];
  size_t n = 0;
  auto put = [&](const char* s) {
    while (*s && n < sizeof buf) buf[n++] = *s++;
  };
  put(kKeyModesOff);
  put(kLookOff);
  if (g_restore.in_screen.load()) {
    // Cursor to the line the next shell prompt belongs on.
    char num[12];
    int row = g_restore.exit_row.load() + 1;
    int k = 0;
    do {
      num[k++] = static_cast<char>('0' + row % 10);
      row /= 10;
    } while (row > 0 && k < 11);
    put("\x1b[");
    while (k > 0 && n < sizeof buf) buf[n++] = num[--k];
    put("H");
    if (g_restore.exit_below.load()) put("\r\n");
  }
  writeAll(g_restore.out_fd, buf, n);
  if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSAFLUSH, &g_restore.saved);
}

void onFatalSignal(int sig) {
  restoreTerminal();
  // Hand the signal on to what was there before (the default, or a sanitizer's report).
  sigaction(sig, &g_previous[sig], nullptr);
  if (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE) return;  // faults again
  raise(sig);
}

void wakeReader() {
  if (g_restore.wake_fd < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(g_restore.wake_fd, &byte, 1);
}

void onResize(int) {
  g_restore.resized.store(true);
  wakeReader();
}

void installSuspendHandler();

// Stopped from outside (SIGTSTP: kill, a job control shell): the terminal is handed back as
// it was found while the program sleeps, and taken again, redrawn, when it continues.
void onSuspend(int) {
  const int saved_errno = errno;
  const bool active = g_restore.active.load();
  if (active) {
    writeAll(g_restore.out_fd, kKeyModesOff, sizeof kKeyModesOff - 1);
    writeAll(g_restore.out_fd, kLookOff, sizeof kLookOff - 1);
    if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSADRAIN, &g_restore.saved);
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  // Continued.
  installSuspendHandler();
  if (active && g_restore.active.load()) {
    if (g_restore.have_termios) tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.raw);
    writeAll(g_restore.out_fd, kKeyModesOn, sizeof kKeyModesOn - 1);
    g_restore.resized.store(true);
    wakeReader();
  }
  errno = saved_errno;
}

void installSuspendHandler() {
  struct sigaction sa {};
  sa.sa_handler = onSuspend;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
}

#ifdef OX_HAVE_SANITIZER_DEATH_CALLBACK
void onSanitizerDeath() {
  restoreTerminal();
}
#endif

}  // namespace

Tty::Tty(int in_fd, int out_fd) : in_(in_fd), out_(out_fd) {
  interactive_ = isatty(in_) && isatty(out_);
  g_restore.in_fd = in_;
  g_restore.out_fd = out_;
  g_restore.in_screen = false;
  if (!interactive_) return;
  termios raw{};
  if (tcgetattr(in_, &g_restore.saved) == 0) {
    g_restore.have_termios = true;
    raw = g_restore.saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_restore.raw = raw;
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = wake[0];
    g_restore.wake_fd = wake[1];
  }
  for (int sig : kFatalSignals) {
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &g_previous[sig]);
  }
  struct sigaction winch {};
  winch.sa_handler = onResize;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, nullptr);
  installSuspendHandler();
#ifdef OX_HAVE_SANITIZER_DEATH_CALLBACK
  __sanitizer_set_death_callback(onSanitizerDeath);
#endif
  g_restore.active = true;
  // Keys typed ahead while the program starts are kept.
  if (g_restore.have_termios) tcsetattr(in_, TCSANOW, &raw);
  write(kKeyModesOn);
}

Tty::~Tty() {
  restore();
  if (!interactive_) return;
  for (int sig : kFatalSignals) sigaction(sig, &g_previous[sig], nullptr);
  signal(SIGWINCH, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  if (wake_read_ >= 0) {
    const int write_end = g_restore.wake_fd;
    g_restore.wake_fd = -1;
    close(write_end);
    close(wake_read_);
  }
}

std::optional<TerminalSize> Tty::size() const {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  return TerminalSize{ws.ws_col, ws.ws_row};
}

bool Tty::takeResize() {
  return g_restore.resized.exchange(false);
}

void Tty::write(std::string_view bytes) {
  writeAll(out_, bytes.data(), bytes.size());
}

namespace {

// The cursor position answer "ESC [ row ; column R" in `s`: where it starts, its length and the
// column; nothing when `s` holds none whole.
struct PositionAnswer {
  size_t at = 0;
  size_t length = 0;
  int column = 0;
};
std::optional<PositionAnswer> findPositionAnswer(std::string_view s) {
  for (size_t at = s.find("\x1b["); at != std::string_view::npos; at = s.find("\x1b[", at + 1)) {
    size_t i = at + 2;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (c >= '0' && c <= '9') {
        numbers[which] = numbers[which] * 10 + (c - '0');
        digits = true;
      } else if (c == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i < s.size() && s[i] == 'R' && which == 1 && digits)
      return PositionAnswer{at, i + 1 - at, numbers[1]};
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> Tty::cursorColumnAfter(std::string_view probe, int timeout_ms) {
  // An answer to an earlier probe may still come, and only one is told from keys.
  if (!interactive_ || late_answer_) return std::nullopt;
  write(std::string("\r") + std::string(probe) + "\x1b[6n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string got;
  std::optional<int> column;
  for (;;) {
    if (const auto answer = findPositionAnswer(got)) {
      column = answer->column;
      got.erase(answer->at, answer->length);
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  late_answer_ = !column;
  typed_ahead_ += got;
  write("\r\x1b[K");
  return column;
}

bool Tty::provesRepeat(int timeout_ms) {
  // A blank and two repeats of it from the first column: the cursor ends in column 4 (1-based)
  // where REP works, in column 2 where it is ignored.
  constexpr int kProvenColumn = 4;
  return cursorColumnAfter(" \x1b[2b", timeout_ms) == kProvenColumn;
}

bool Tty::decodesUtf8(int timeout_ms) {
  // e acute in UTF-8, two bytes that a one-byte set draws as two characters (Latin-1's A tilde
  // and copyright sign, neither a control): column 2 (1-based) in UTF-8, 3 in a one-byte set.
  constexpr int kOneCharacterColumn = 2;
  return cursorColumnAfter("\xc3\xa9", timeout_ms) == kOneCharacterColumn;
}

bool Tty::read(std::string& into, int timeout_ms) {
  if (!typed_ahead_.empty()) {
    into += typed_ahead_;
    typed_ahead_.clear();
    return true;
  }
  pollfd p[2] = {{in_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
  // A resize that came just before the wait ends it at once.
  const int r = poll(p, wake_read_ >= 0 ? 2 : 1, g_restore.resized.load() ? 0 : timeout_ms);
  if (wake_read_ >= 0 && (p[1].revents & POLLIN)) {
    char drain[64];
    while (::read(wake_read_, drain, sizeof drain) > 0) {
    }
  }
  if (r <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
  char buf[4096];
  const ssize_t n = ::read(in_, buf, sizeof buf);
  if (n == 0) return false;
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  std::string_view got(buf, static_cast<size_t>(n));
  if (late_answer_) {
    if (const auto answer = findPositionAnswer(got)) {
      late_answer_ = false;
      into.append(got.substr(0, answer->at));
      into.append(got.substr(answer->at + answer->length));
      return true;
    }
  }
  into.append(got);
  return true;
}

std::optional<uint8_t> Tty::consoleShiftState() const {
  if (!interactive_) return std::nullopt;
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(in_, TIOCLINUX, &arg) != 0) return std::nullopt;
  const auto kg = static_cast<uint8_t>(arg);
  uint8_t mods = 0;
  if (kg & kKgShiftR) mods |= pc::mod::kRightShift;
  if ((kg & kKgShiftL) || ((kg & kKgShift) && !(kg & kKgShiftR))) mods |= pc::mod::kShift;
  if (kg & (kKgCtrl | kKgCtrlL | kKgCtrlR)) mods |= pc::mod::kCtrl;
  if (kg & kKgAlt) mods |= pc::mod::kAlt;
  return mods;
}

void Tty::enterScreen(int rows) {
  if (in_screen_) return;
  in_screen_ = true;
  g_restore.in_screen = true;
  // Newlines at the bottom line carry what the terminal shows into its scroll-back.
  std::string s = "\x1b[999;1H";
  s.append(static_cast<size_t>(rows > 0 ? rows : 0), '\n');
  s += "\x1b[H\x1b[2J";
  write(s);
}

void Tty::setExitLine(int row, bool below) {
  g_restore.exit_row = row;
  g_restore.exit_below = below;
}

void Tty::restore() {
  if (restored_) return;
  restored_ = true;
  if (interactive_) restoreTerminal();
}

bool InputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

std::optional<TerminalSize> OutputTerminalSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_col, ws.ws_row};
}

}  // namespace term
