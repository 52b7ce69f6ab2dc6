// The terminal the program runs in: raw input, the modes the key decoder wants, its size, and
// putting everything back on every way out (normal end, fatal message, crash, a signal from
// outside).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace term {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// Standard input is a terminal (not a pipe or a file).
bool InputIsTerminal();
// The size of the terminal standard output goes to; none for a pipe or a file.
std::optional<TerminalSize> OutputTerminalSize();

class Tty {
 public:
  // Takes over the terminal on these descriptors. Without a terminal (a pipe), input is read as
  // it comes and nothing is switched.
  Tty(int in_fd, int out_fd);
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  bool interactive() const { return interactive_; }
  std::optional<TerminalSize> size() const;
  // A resize happened since the last call.
  bool takeResize();

  void write(std::string_view bytes);
  // Waits up to timeout_ms (negative: no limit) for input and appends it. False at end of input.
  bool read(std::string& into, int timeout_ms);

  // Whether the terminal repeats an ASCII character with REP (CSI n b): a blank and a repeat of
  // two are written at the start of the current line and the cursor's column asked for (CSI 6n);
  // only a move of three cells within `timeout_ms` proves it. The line is left blank with the
  // cursor at its start; keys typed meanwhile are kept, and an answer that comes too late is
  // dropped rather than taken for a key.
  bool provesRepeat(int timeout_ms);
  // Whether the terminal reads UTF-8, whatever the locale says (a terminal started in a UTF-8
  // locale, or PuTTY's, which reads UTF-8 in any): e acute is written as UTF-8 the same way and
  // only a move of one cell proves it.
  bool decodesUtf8(int timeout_ms);

  // The Linux console's shift keys held (pc::mod bits), when this is a Linux virtual console.
  std::optional<uint8_t> consoleShiftState() const;

  // The full-screen part starts: the terminal's screen is scrolled into its scroll-back and
  // the picture drawn from the top left.
  void enterScreen(int rows);
  bool inScreen() const { return in_screen_; }
  // Where the cursor is left on the way out: the start of the line after `row` (0-based)
  // when `below` is set, the start of `row` itself otherwise.
  void setExitLine(int row, bool below);
  // Puts the terminal back (idempotent); what the screen shows stays.
  void restore();

 private:
  // Writes the probe at the start of the current line and asks where the cursor is: its column
  // (1-based), or nothing without an answer within `timeout_ms`. The line is left blank.
  std::optional<int> cursorColumnAfter(std::string_view probe, int timeout_ms);

  int in_ = 0;
  int out_ = 1;
  bool interactive_ = false;
  bool in_screen_ = false;
  bool restored_ = false;
  int wake_read_ = -1;        // read end of the pipe a resize or a return from suspension writes to
  std::string typed_ahead_;   // input read while waiting for an answer, handed out first
  bool late_answer_ = false;  // a cursor position answer may still come; it is no key
};

}  // namespace term
