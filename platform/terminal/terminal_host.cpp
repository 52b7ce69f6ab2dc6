#include "platform/terminal/terminal_host.h"

#include <algorithm>

#include "platform/core/bios_data.h"
#include "platform/core/cp437.h"
#include "platform/core/interrupts.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/speaker.h"
#include "platform/devices/timer.h"
#include "platform/devices/video.h"
#include "platform/terminal/terminfo.h"

namespace term {
namespace {

constexpr uint64_t kNsPerMs = 1'000'000;
// A program polling the keyboard gets its turn back this often, whatever the timer does.
constexpr int kKeyPollWaitMs = 5;
// Shift keys a stroke pressed are let go once the terminal has been quiet this long: longer
// than the usual delay before a held key starts repeating (660 ms in X), so that the repeats of
// Ctrl-Up, which a terminal sends as whole strokes, come under one Ctrl press. Once the repeats
// come, a pause of a few of their intervals means the key was let go.
constexpr auto kStrokeModifiersLinger = std::chrono::milliseconds(800);
constexpr auto kRepeatModifiersLinger = std::chrono::milliseconds(200);
// Leaving with Ctrl-] q ends the command as an interrupt from the keyboard would (128 + SIGINT).
constexpr int kLeftExitCode = 130;
// The Linux console's shift keys are looked at this often while nothing else happens.
constexpr int kConsolePollMs = 20;
// If the program kept the machine busy longer than this, the clock jumps instead of
// delivering every tick it missed.
constexpr uint64_t kMaxCatchUpNs = 5'000'000'000;
// Tones faster than this become one bell.
constexpr auto kBellSpacing = std::chrono::milliseconds(250);
// How long the terminal may take to answer a check at start-up (REP, UTF-8); a terminal that
// answers later (or never) gets no REP and the locale's character set.
constexpr int kTerminalAnswerMs = 250;
// Start lines of the cursor that count as a tall (block) cursor: an insert-mode cursor starts
// at most halfway down the character cell.
constexpr int kCursorLineMask = 0x1F;
constexpr int kTallCursorLines = 3;

// Keys go into the BIOS buffer (15 keys) only while it has room; the rest wait in the host, as
// a paste or a burst after a chord would otherwise overflow it. They wait only while the program
// empties the buffer: one that reads the keyboard its own way (through INT 9) never does. Once
// the program has spent this long waiting (for a tick, a delay or a shift key; time it spends
// busy does not count) with the buffer full and taken no key from it, typed keys go on to the
// PC, whose BIOS drops what does not fit, as a PC's does; pasted text waits longer, as a program
// busy with a key (a message shown for a second) must not lose the rest of a paste.
constexpr int kBufferedKeysAllowed = 8;
constexpr auto kTypedKeysStall = std::chrono::milliseconds(250);
constexpr auto kPastedKeysStall = std::chrono::seconds(2);
constexpr int kHeldKeysRecheckMs = 50;
// More keys than this in one read are a paste the terminal did not mark (no bracketed paste, or
// a multiplexer passing a burst on): no typist is that fast.
constexpr size_t kBurstKeys = 4;
// Keys held in the host at most (a paste of about 1 MB of text); the rest of a paste past it is
// refused with a bell.
constexpr size_t kMaxHeldKeys = size_t{1} << 20;

uint16_t bufferHead(pc::Machine& m) {
  return m.memory().read16(pc::bda::at(pc::bda::kKeyBufferHead));
}

int bufferedKeys(pc::Machine& m) {
  return m.keyboard().bufferedKeys();
}
int bufferCapacity(pc::Machine& m) {
  return m.keyboard().bufferCapacity();
}

// Whether the key puts something into the BIOS buffer (shift keys and releases do not).
bool storesAKey(const KeyEvent& e) {
  switch (e.kind) {
    case KeyEvent::Kind::kStroke:
    case KeyEvent::Kind::kText:
    case KeyEvent::Kind::kChar:
      return true;
    case KeyEvent::Kind::kDown:
      return e.key.scan != pc::scan::kLeftShift && e.key.scan != pc::scan::kRightShift &&
             e.key.scan != pc::scan::kCtrl && e.key.scan != pc::scan::kAlt;
    default:
      return false;
  }
}

// Monochrome attributes in the colours that look the same in a terminal.
uint8_t monoToColour(uint8_t a) {
  const uint8_t blink = a & 0x80;
  const uint8_t bright = a & 0x08;
  switch (a & 0x77) {
    case 0x00:
      return 0x00;  // invisible
    case 0x70:
      return blink | 0x70 | (bright ? 0x08 : 0);  // reverse video
    default:
      return blink | bright | 0x07;  // normal and underlined text
  }
}

// Breaks a message between words so that no line is longer than the terminal is wide; the
// terminal itself would cut words in two.
std::string wrapToWidth(const std::string& text, int columns) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
      out += line + "\r\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line + "\r\n";
}

bool blankCell(uint16_t cell) {
  const uint8_t ch = cell & 0xFF;
  const uint8_t background = (cell >> 12) & 0x7;
  return (ch == ' ' || ch == 0 || ch == 0xFF) && background == 0;
}

// The row the shell's prompt belongs below: the cursor's row or the last row showing anything.
int lastUsedRow(const Frame& f) {
  int last = -1;
  for (int r = f.rows - 1; r >= 0 && last < 0; --r) {
    for (int c = 0; c < f.columns; ++c) {
      if (!blankCell(f.cell(c, r))) {
        last = r;
        break;
      }
    }
  }
  return last;
}

std::string plainText(const Frame& f, int last_row) {
  std::string out;
  for (int r = 0; r <= last_row; ++r) {
    std::string line;
    for (int c = 0; c < f.columns; ++c) line += static_cast<char>(f.cell(c, r) & 0xFF);
    while (!line.empty() && (line.back() == ' ' || line.back() == 0)) line.pop_back();
    out += pc::cp437::toUtf8(line);
    out += "\n";
  }
  return out;
}

// DOS console output as terminal text: the control bytes that move the cursor act, every
// other byte is its glyph.
std::string consoleText(std::string_view bytes, bool bell) {
  std::string out;
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (b == '\r' || b == '\n' || b == '\t' || b == '\b') {
      out += ch;
    } else if (b == 0x07) {
      if (bell) out += ch;
    } else {
      out += pc::cp437::toUtf8(b);
    }
  }
  return out;
}

}  // namespace

Frame captureFrame(pc::Machine& m) {
  pc::Video& v = m.video();
  Frame f;
  f.columns = std::clamp(v.columns(), 1, 132);
  f.rows = std::clamp(v.rows(), 1, 60);
  f.cells.resize(static_cast<size_t>(f.columns * f.rows));
  const bool mono = v.monochrome();
  for (int r = 0; r < f.rows; ++r) {
    for (int c = 0; c < f.columns; ++c) {
      uint16_t cell = v.cell(c, r);
      if (mono) cell = static_cast<uint16_t>((cell & 0xFF) | (monoToColour(cell >> 8) << 8));
      f.cells[static_cast<size_t>(r * f.columns + c)] = cell;
    }
  }
  f.cursor_column = std::clamp(v.cursorColumn(), 0, f.columns - 1);
  f.cursor_row = std::clamp(v.cursorRow(), 0, f.rows - 1);
  f.cursor_visible = v.cursorVisible();
  const uint16_t shape = v.cursorShape();
  const int start = (shape >> 8) & kCursorLineMask;
  const int end = shape & kCursorLineMask;
  f.cursor_block = end - start >= kTallCursorLines;
  return f;
}

TerminalHost::TerminalHost(Tty& tty, HostOptions options) : tty_(tty), options_(options) {}

uint64_t TerminalHost::virtualNow(Clock::time_point t) const {
  const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(t - real_base_).count();
  return virtual_base_ + static_cast<uint64_t>(std::max<int64_t>(real, 0));
}

void TerminalHost::begin(pc::Machine& m) {
  real_base_ = Clock::now();
  virtual_base_ = m.now();
  last_byte_ = real_base_;
  initial_ = captureFrame(m);
  linux_console_ = tty_.consoleShiftState().has_value();
  if (tty_.interactive()) {
    abilities_ = terminalAbilities();
    // A one-byte locale in a terminal that reads UTF-8 (started in a UTF-8 locale, or PuTTY's
    // and mlterm's, which ignore the line-drawing set there): UTF-8 draws every line and
    // character, and keys come in it.
    if (!abilities_.charset.utf8 && tty_.decodesUtf8(kTerminalAnswerMs)) {
      abilities_.charset = charsetNamed("UTF-8");
      abilities_.line_drawing.clear();
    }
    charset_ = abilities_.charset;
    // The Linux console never repeats, and in UTF-8 it ignores the line-drawing set, whatever
    // TERM says.
    if (linux_console_ && abilities_.charset.utf8) abilities_.line_drawing.clear();
    if (options_.repeat && !linux_console_)
      abilities_.repeat = tty_.provesRepeat(kTerminalAnswerMs);
  }
  if (options_.full_screen) showScreen(m);
}

void TerminalHost::showScreen(pc::Machine& m) {
  if (showing_ || !tty_.interactive()) return;
  showing_ = true;
  const auto size = tty_.size();
  tty_.enterScreen(size ? size->rows : captureFrame(m).rows);
  pen_ = Pen{};
}

void TerminalHost::draw(pc::Machine& m) {
  const bool resized = tty_.takeResize();
  if (!showing_) return;
  if (resized) {
    pen_ = Pen{};
    too_small_ = false;
    tty_.write("\x1b[0m\x1b[H\x1b[2J");
  }
  Frame now = captureFrame(m);
  const auto size = tty_.size();
  if (size && (size->columns < now.columns || size->rows < now.rows)) {
    if (!too_small_) {
      too_small_ = true;
      pen_ = Pen{};
      tty_.write("\x1b[0m\x1b[H\x1b[2J\x1b[?25h" +
                 wrapToWidth("The terminal is " + std::to_string(size->columns) + "x" +
                                 std::to_string(size->rows) + "; the PC screen needs " +
                                 std::to_string(now.columns) + "x" + std::to_string(now.rows) +
                                 ". Please make the window larger.",
                             size->columns));
    }
    return;
  }
  if (too_small_) {
    too_small_ = false;
    tty_.write("\x1b[H\x1b[2J");
  }
  if (pen_.known && now == shown_) return;
  // Rows the PC no longer has (a switch back from 50 rows) are cleared.
  if (pen_.known && now.rows < shown_.rows)
    tty_.write("\x1b[0m\x1b[" + std::to_string(now.rows + 1) + "H\x1b[J");
  if (pen_.known && now.rows != shown_.rows) pen_ = Pen{};
  tty_.write(renderFrame(shown_, now, pen_, abilities_));
  shown_ = std::move(now);
  const int used = lastUsedRow(shown_);
  tty_.setExitLine(std::max(used, shown_.cursor_row),
                   used >= shown_.cursor_row || shown_.cursor_column > 0);
}

void TerminalHost::ringForTones(pc::Machine& m) {
  const auto& tones = m.speaker().tones();
  if (tones.size() <= tones_seen_) return;
  tones_seen_ = tones.size();
  bell();
}

void TerminalHost::bell() {
  if (!options_.bell) return;
  const auto now = Clock::now();
  if (now - last_bell_ < kBellSpacing) return;
  last_bell_ = now;
  tty_.write("\a");
}

void TerminalHost::apply(pc::Machine& m, const std::vector<PcInput>& inputs) {
  for (const PcInput& in : inputs) {
    switch (in.kind) {
      case PcInput::Kind::kPress:
        m.keyboard().press(in.code, in.extended);
        break;
      case PcInput::Kind::kRelease:
        m.keyboard().release(in.code, in.extended);
        break;
      case PcInput::Kind::kPause:
        break;
      case PcInput::Kind::kStoreChar: {
        // A character no key of the PC's keyboard types goes straight into the BIOS buffer.
        pc::Regs r;
        r.setAh(pc::keyboard_fn::kStore);
        r.cx = in.code;
        m.interrupt(pc::irq::kKeyboardService, r);
        break;
      }
    }
  }
}

void TerminalHost::pollConsoleShiftKeys(pc::Machine& m) {
  if (!linux_console_) return;
  const auto state = tty_.consoleShiftState();
  if (!state || *state == console_mods_) return;
  static constexpr struct {
    uint8_t bit;
    uint8_t scan;
  } kKeys[] = {{pc::mod::kCtrl, pc::scan::kCtrl},
               {pc::mod::kAlt, pc::scan::kAlt},
               {pc::mod::kShift, pc::scan::kLeftShift},
               {pc::mod::kRightShift, pc::scan::kRightShift}};
  for (const auto& k : kKeys) {
    const bool was = console_mods_ & k.bit;
    const bool is = *state & k.bit;
    if (was == is) continue;
    KeyEvent e{is ? KeyEvent::Kind::kDown : KeyEvent::Kind::kUp, pc::Stroke{k.scan, false, 0},
               false, 0};
    apply(m, feeder_.feed(e));
  }
  console_mods_ = *state;
}

void TerminalHost::takeInput(pc::Machine& m, int timeout_ms, bool& input_ended) {
  if (!pending_.empty()) {
    const auto waited = Clock::now() - last_byte_;
    const auto left = std::chrono::nanoseconds(kEscapeTimeoutNs) - waited;
    const int left_ms = static_cast<int>(std::max<int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1, 0));
    timeout_ms = timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
  }
  if (linux_console_)
    timeout_ms = timeout_ms < 0 ? kConsolePollMs : std::min(timeout_ms, kConsolePollMs);
  const auto linger = feeder_.repeating() ? kRepeatModifiersLinger : kStrokeModifiersLinger;
  if (feeder_.lingering()) {
    const auto left = linger - (Clock::now() - last_byte_);
    const int left_ms = static_cast<int>(std::max<int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1, 0));
    timeout_ms = timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
  }
  const size_t before = pending_.size();
  if (!tty_.read(pending_, timeout_ms)) input_ended = true;
  const auto now = Clock::now();
  if (pending_.size() > before) last_byte_ = now;
  // The time that passed while waiting comes before the keys that ended the wait.
  const uint64_t reached = virtualNow(now);
  if (reached > m.now()) m.advanceTo(reached);
  pollConsoleShiftKeys(m);
  if (feeder_.lingering() && pending_.empty() && queued_.empty() && inputs_.empty() &&
      now - last_byte_ >= linger) {
    apply(m, feeder_.releaseLingering());
  }
  if (pending_.empty()) return;
  DecodeContext ctx;
  ctx.quiet_ns = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_byte_).count());
  if (input_ended) ctx.quiet_ns = kEscapeTimeoutNs;
  ctx.kitty_events = kitty_events_;
  ctx.console_mods = console_mods_;
  ctx.in_paste = in_paste_;
  if (!charset_.utf8) ctx.typed_bytes = &charset_.typed;
  Decoded d = decodeKeys(pending_, ctx);
  pending_.erase(0, d.consumed);
  in_paste_ = d.in_paste;
  bool refused = false;
  const size_t typed =
      static_cast<size_t>(std::count_if(d.events.begin(), d.events.end(), [](const KeyEvent& e) {
        return e.kind == KeyEvent::Kind::kStroke || e.kind == KeyEvent::Kind::kChar;
      }));
  const bool burst = typed > kBurstKeys;
  for (const KeyEvent& e : d.events) {
    if (e.kind == KeyEvent::Kind::kLeave) {
      leave_requested_ = true;
      continue;
    }
    if (e.kind == KeyEvent::Kind::kKittyFlags) {
      // Flag 2: presses, repeats and releases are reported apart.
      kitty_events_ = e.ch & 2;
      continue;
    }
    // Keys typed while the PC screen cannot be shown would reach the program blindly; only
    // releases go on, so that no key stays held.
    const bool release = e.kind == KeyEvent::Kind::kUp;
    if ((too_small_ && !release) || (queued_.size() >= kMaxHeldKeys && !release)) {
      refused = true;
      continue;
    }
    queued_.push_back({e, burst || e.kind == KeyEvent::Kind::kText});
  }
  if (refused) bell();
  feedQueuedKeys(m);
}

void TerminalHost::feedQueuedKeys(pc::Machine& m) {
  holding_ = false;
  for (;;) {
    if (inputs_.empty()) {
      if (queued_.empty()) return;
      if (!roomFor(m, queued_.front().pasted)) {
        holding_ = true;
        return;
      }
      // A key going into a full buffer is lost there, and the PC beeps, as its BIOS does.
      if (bufferedKeys(m) >= bufferCapacity(m) && storesAKey(queued_.front().event)) bell();
      const std::vector<PcInput> next = feeder_.feed(queued_.front().event);
      queued_.pop_front();
      inputs_.insert(inputs_.end(), next.begin(), next.end());
      continue;
    }
    const PcInput in = inputs_.front();
    if (in.kind == PcInput::Kind::kPause) {
      // The program sees what was fed so far before the next input comes.
      if (fed_this_turn_) return;
      inputs_.pop_front();
      continue;
    }
    inputs_.pop_front();
    apply(m, {in});
    fed_this_turn_ = true;
  }
}

bool TerminalHost::roomFor(pc::Machine& m, bool pasted) {
  const uint16_t head = bufferHead(m);
  if (bufferedKeys(m) < kBufferedKeysAllowed || head != last_head_) {
    last_head_ = head;
    waited_full_ = {};
    if (bufferedKeys(m) < kBufferedKeysAllowed) return true;
  }
  const auto stall = pasted ? std::chrono::duration_cast<Clock::duration>(kPastedKeysStall)
                            : std::chrono::duration_cast<Clock::duration>(kTypedKeysStall);
  return waited_full_ >= stall;
}

void TerminalHost::idle(pc::Machine& m, pc::Wait why, uint64_t deadline_ns) {
  if (!showing_) {
    const bool drew = !(captureFrame(m).cells == initial_.cells);
    if (why != pc::Wait::kDelay || drew) showScreen(m);
  }
  draw(m);
  ringForTones(m);

  uint64_t target = why == pc::Wait::kDelay ? deadline_ns : m.timer().nextTickTime();
  auto now = Clock::now();
  uint64_t mapped = virtualNow(now);
  if (mapped > m.now() + kMaxCatchUpNs) {
    virtual_base_ = m.now();
    real_base_ = now;
    mapped = m.now();
  }
  int timeout_ms = 0;
  if (why == pc::Wait::kKey && !m.timerHooked()) {
    // Nothing runs on the tick: sleep until the terminal has something; the clock catches up
    // when the machine wakes, before the key reaches it.
    timeout_ms = -1;
  } else if (target > mapped) {
    timeout_ms = static_cast<int>((target - mapped + kNsPerMs - 1) / kNsPerMs);
  }
  if (why == pc::Wait::kKeyPoll) timeout_ms = std::min(timeout_ms, kKeyPollWaitMs);
  fed_this_turn_ = false;
  if (!queued_.empty() || !inputs_.empty()) {
    feedQueuedKeys(m);
    // Keys held back for a full buffer wait for the program (or the stall) without spinning.
    if (fed_this_turn_) {
      timeout_ms = 0;
    } else {
      timeout_ms = timeout_ms < 0 ? kHeldKeysRecheckMs : std::min(timeout_ms, kHeldKeysRecheckMs);
    }
  }
  bool input_ended = false;
  // Time the program spends waiting while keys wait for room counts towards its stall.
  const bool holding = holding_;
  const auto wait_started = Clock::now();
  takeInput(m, timeout_ms, input_ended);
  if (holding) waited_full_ += Clock::now() - wait_started;
  if (leave_requested_) throw pc::MachineHalted{"left with Ctrl-] q", kLeftExitCode};
  const uint64_t reached = virtualNow(Clock::now());
  if (reached > m.now()) m.advanceTo(reached);
  if (input_ended && why == pc::Wait::kKey && !m.keyboard().hasKey()) {
    throw pc::MachineHalted{"the terminal's input ended"};
  }
}

void TerminalHost::standardOutput(std::string_view bytes) {
  const std::string text = consoleText(bytes, options_.bell);
  if (showing_) {
    held_output_ += text;
    return;
  }
  tty_.write(text);
}

void TerminalHost::end(pc::Machine& m) {
  const Frame last = captureFrame(m);
  const bool drew = !(last.cells == initial_.cells);
  if (tty_.interactive()) {
    if (drew) showScreen(m);
    if (showing_) draw(m);
    ringForTones(m);
  } else if (drew) {
    tty_.write(plainText(last, lastUsedRow(last)));
  }
  tty_.restore();
  if (!held_output_.empty()) tty_.write(held_output_);
  held_output_.clear();
}

}  // namespace term
