#include "platform/terminal/terminal_host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/core/bios_data.h"
#include "platform/core/interrupts.h"
#include "platform/core/ports.h"
#include "platform/devices/keyboard.h"
#include "platform/machine/exit_status.h"
#include "platform/machine/process.h"
#include "platform/machine/program.h"
#include "platform/services/console.h"
#include "platform/services/dos_calls.h"

namespace term {
namespace {

// A pseudo-terminal of the given size standing in for the user's terminal: what the test
// writes to it is typed, what the host writes is collected.
class FakeTerminal {
 public:
  FakeTerminal(int columns, int rows) {
    // The output follows the locale's character set: these tests expect UTF-8.
    setenv("LC_ALL", "C.UTF-8", 1);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buf, static_cast<size_t>(n));
        // A terminal answers where its cursor is; this one in the column it was told to.
        const size_t query = output_.find("\x1b[6n", answered_);
        const int column = answer_columns_.empty()
                               ? 0
                               : answer_columns_[std::min(queries_, answer_columns_.size() - 1)];
        if (query != std::string::npos && column > 0) {
          answered_ = query + 1;
          ++queries_;
          const std::string answer = "\x1b[1;" + std::to_string(column) + "R";
          EXPECT_EQ(::write(master_, answer.data(), answer.size()),
                    static_cast<ssize_t>(answer.size()));
        }
      }
    });
  }
  ~FakeTerminal() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }
  // Answers the cursor position queries with these columns (1-based) in turn, the last for all
  // after it; 0: never answers. Set before the host starts.
  void answerCursorQueriesWith(std::vector<int> columns) { answer_columns_ = std::move(columns); }
  void type(std::string_view bytes) {
    EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The window is resized: the new size, and the signal the terminal's program gets for it.
  void resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    kill(getpid(), SIGWINCH);
  }
  std::string output() {
    // Let the reader drain what is still in flight.
    for (int i = 0; i < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard lock(mutex_);
    return output_;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
  size_t answered_ = 0;
  std::vector<int> answer_columns_;
  size_t queries_ = 0;
  std::thread reader_;
};

std::string screenRow(pc::Machine& m, int row) {
  const Frame f = captureFrame(m);
  std::string s;
  for (int c = 0; c < f.columns; ++c) s += static_cast<char>(f.cell(c, row) & 0xFF);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Echoes typed characters until Esc; an extended key shows as '#'.
int echoUntilEsc(pc::Process& p) {
  pc::Console con(p.machine());
  con.write("Type:");
  for (;;) {
    const uint8_t k = con.readKey();
    if (k == 0x1B) return 3;
    if (k == 0) {
      con.readKey();
      con.writeChar('#');
    } else {
      con.writeChar(k);
    }
  }
}

struct Outcome {
  int code = -1;
  std::string output;
};

Outcome runIn(FakeTerminal& t, pc::Machine& m, pc::Program program, HostOptions options = {}) {
  Outcome run;
  {
    Tty tty(t.slave(), t.slave());
    TerminalHost host(tty, options);
    m.setHost(&host);
    host.begin(m);
    run.code = m.exec(program, "").code;
    host.end(m);
    m.setHost(nullptr);
  }
  run.output = t.output();
  return run;
}

TEST(TerminalHost, TypedKeysReachTheProgramAndTheScreenIsDrawn) {
  FakeTerminal t(80, 25);
  pc::Machine m;
  t.type("h\xc3\xa9\x1b[A\x1b");  // h, e acute, Up, Esc
  const Outcome run = runIn(t, m, {"ECHO", 0x10000, echoUntilEsc});
  EXPECT_EQ(run.code, 3);
  EXPECT_EQ(screenRow(m, 0), "Type:h\x82#");
  EXPECT_NE(run.output.find("h\u00e9#"), std::string::npos) << run.output;
  // The terminal is put back after the last frame: kitty and xterm key modes off, cursor on.
  const size_t off = run.output.rfind("\x1b[<u");
  ASSERT_NE(off, std::string::npos);
  EXPECT_GT(off, run.output.find("Type:"));
  EXPECT_NE(run.output.find("\x1b[?25h", off), std::string::npos);
}

TEST(TerminalHost, StandardOutputWithoutAScreenIsOrdinaryText) {
  FakeTerminal t(80, 25);
  pc::MachineConfig config;
  config.host_stdout = true;
  pc::Machine m(config);
  const Outcome run = runIn(t, m, {"SAY", 0x10000, [](pc::Process& p) {
                                     pc::DosCalls dos(p);
                                     dos.writeStandardOutput("Installed.\r\n\x01\r\n");
                                     return 0;
                                   }});
  EXPECT_NE(run.output.find("Installed.\r\n\u263a\r\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\x1b[2J"), std::string::npos) << "the screen was taken over";
}

TEST(TerminalHost, HotKeyChordReachesAKeyboardHook) {
  FakeTerminal t(80, 25);
  pc::Machine m;
  uint8_t seen_together = 0;
  t.type(
      "\x1d"
      "5\x1b");  // the prefix chord Ctrl with right Shift, then Esc
  const Outcome run =
      runIn(t, m, {"HOOK", 0x10000, [&](pc::Process& p) {
                     pc::Machine& mm = p.machine();
                     const pc::FarPtr old = mm.vector(pc::irq::kKeyboard);
                     mm.setVector(pc::irq::kKeyboard, p.placeHandler([&, old](pc::Regs& r) {
                       mm.callInterruptHandler(old, r);
                       const uint8_t flags = mm.memory().read8(pc::bda::at(pc::bda::kShiftFlags));
                       if ((flags & 0x05) == 0x05) seen_together = flags;
                     }));
                     pc::Console con(mm);
                     while (con.readKey() != 0x1B) {
                     }
                     mm.setVector(pc::irq::kKeyboard, old);
                     return 0;
                   }});
  EXPECT_EQ(seen_together & 0x0F, pc::shift::kCtrl | pc::shift::kRightShift);
  EXPECT_EQ(m.memory().read8(pc::bda::at(pc::bda::kShiftFlags)) & 0x0F, 0) << "keys left held";
}

// A program that takes keys through its own INT 9 handler and never reads the BIOS buffer (a
// scan-code capture) still gets every key: once it has waited a while without taking a key from
// the full buffer, keys go on.
TEST(TerminalHost, KeysKeepComingToAProgramThatNeverEmptiesTheBiosBuffer) {
  FakeTerminal t(80, 25);
  pc::Machine m;
  constexpr int kKeys = 20;
  int makes = 0;
  t.type(std::string(kKeys, 'w'));
  const Outcome run =
      runIn(t, m, {"SCANS", 0x10000, [&](pc::Process& p) {
                     pc::Machine& mm = p.machine();
                     const pc::FarPtr old = mm.vector(pc::irq::kKeyboard);
                     mm.setVector(pc::irq::kKeyboard, p.placeHandler([&, old](pc::Regs& r) {
                       if (mm.in(pc::port::kKeyboardData) < 0x80) ++makes;
                       mm.callInterruptHandler(old, r);
                     }));
                     pc::Console con(mm);
                     for (int waited = 0; makes < kKeys && waited < 3000; waited += 10)
                       con.delay(10);
                     mm.setVector(pc::irq::kKeyboard, old);
                     return 0;
                   }});
  EXPECT_EQ(makes, kKeys);
  // The keys past the fifteen the BIOS buffer holds are lost there, with the PC's beep.
  EXPECT_NE(run.output.find('\a'), std::string::npos);
}

// A program that reads a key and then asks the BIOS for the shift flags, as a symbol editor
// tells Shift-Space from Space.
TEST(TerminalHost, ShiftOfAStrokeIsStillHeldWhenTheProgramReadsTheKey) {
  struct Case {
    const char* what;
    const char* typed;
  } cases[] = {
      {"fallback prefix then Space", "\x1d "},
      {"xterm's modified Space", "\x1b[27;2;32~"},
  };
  for (const Case& c : cases) {
    FakeTerminal t(80, 25);
    pc::Machine m;
    uint8_t key = 0;
    uint8_t flags = 0;
    t.type(c.typed);
    runIn(t, m, {"SHIFTS", 0x10000, [&](pc::Process& p) {
                   pc::Console con(p.machine());
                   key = con.readKey();
                   pc::Regs r;
                   r.setAh(pc::keyboard_fn::kShiftFlags);
                   p.machine().interrupt(pc::irq::kKeyboardService, r);
                   flags = r.al();
                   return 0;
                 }});
    EXPECT_EQ(key, ' ') << c.what;
    EXPECT_NE(flags & (pc::shift::kLeftShift | pc::shift::kRightShift), 0) << c.what;
  }
}

// A rule of '=' and then the code of the key typed.
int ruleThenKey(pc::Process& p) {
  pc::Console con(p.machine());
  con.write(std::string(40, '='));
  return con.readKey();
}

// REP is used only where the terminal's cursor moved by the repeat at start-up; a terminal that
// ignores it, or does not answer, gets the characters. Keys typed meanwhile still arrive.
TEST(TerminalHost, RepeatsOnlyWhereTheTerminalProvedIt) {
  const struct {
    int answer_column;  // 0: no answer
    bool repeats;
  } kCases[] = {{4, true}, {2, false}, {0, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer_column);
    FakeTerminal t(80, 25);
    t.answerCursorQueriesWith({c.answer_column});
    t.type("k");
    pc::Machine m;
    const Outcome run =
        runIn(t, m, {"RULE", 0x10000, ruleThenKey}, HostOptions{.full_screen = true});
    EXPECT_EQ(run.code, 'k');
    const size_t probe = run.output.find("\x1b[6n");
    ASSERT_NE(probe, std::string::npos);
    EXPECT_EQ(run.output.find("=\x1b[39b", probe) != std::string::npos, c.repeats) << run.output;
  }
}

// A line of the box set and a block.
int lineThenKey(pc::Process& p) {
  pc::Console con(p.machine());
  con.write(std::string(3, '\xC4') + "\xDB");
  return con.readKey();
}

// In a one-byte locale the terminal is asked whether it reads UTF-8 anyway: one that does gets
// UTF-8 (PuTTY's ignores the line-drawing set there), keys included; one that does not gets the
// line-drawing set and the stand-ins.
TEST(TerminalHost, OneByteLocaleWritesUtf8WhereTheTerminalReadsIt) {
  const struct {
    int utf8_answer;  // the cursor's column after e acute in UTF-8; 0: no answer
    const char* line;
    char key;  // the first key the program reads of e acute typed in UTF-8 and k
  } kCases[] = {{2, "\u2500\u2500\u2500\u2588", '\x82'},
                {3, "\x1b(0qqq\x1b(B#", 'k'},
                {0, "\x1b(0qqq\x1b(B#", 'k'}};
  const std::string term = std::getenv("TERM") ? std::getenv("TERM") : "";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.utf8_answer);
    FakeTerminal t(80, 25);
    setenv("LC_ALL", "C", 1);
    setenv("TERM", "xterm", 1);
    t.answerCursorQueriesWith({c.utf8_answer, 2});
    t.type("\xc3\xa9k");
    pc::Machine m;
    const Outcome run =
        runIn(t, m, {"LINE", 0x10000, lineThenKey}, HostOptions{.full_screen = true});
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    EXPECT_EQ(static_cast<char>(run.code), c.key);
  }
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TERM", term.c_str(), 1);
}

TEST(TerminalHost, SmallTerminalGetsAMessageInsteadOfTheScreen) {
  // The message breaks between words to fit the width, never inside a word.
  const struct {
    int columns, rows;
    const char* message;
  } cases[] = {
      {60, 20,
       "The terminal is 60x20; the PC screen needs 80x25. Please\r\n"
       "make the window larger.\r\n"},
      {24, 10,
       "The terminal is 24x10;\r\nthe PC screen needs\r\n80x25. Please make the\r\n"
       "window larger.\r\n"},
  };
  for (const auto& c : cases) {
    FakeTerminal t(c.columns, c.rows);
    pc::Machine m;
    // Keys typed while the screen cannot be shown ring the bell and never reach the program;
    // made large enough, the window shows the screen at once, and keys go in again.
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      t.type("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      t.resize(80, 25);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      t.type("y\x1b");
    });
    const Outcome run = runIn(t, m, {"ECHO", 0x10000, echoUntilEsc});
    user.join();
    const size_t message = run.output.find(c.message);
    EXPECT_NE(message, std::string::npos) << run.output;
    EXPECT_NE(run.output.find('\a', message), std::string::npos) << "no bell for the key";
    EXPECT_EQ(screenRow(m, 0), "Type:y");
    EXPECT_NE(run.output.find("Type:", message), std::string::npos) << run.output;
  }
}

// Keys as a program reads them from INT 16h, an extended key as '#', until '~'; after the
// hundredth it shows a message for 600 ms, reading nothing meanwhile.
std::string readUntilTilde(pc::Process& p) {
  pc::Console con(p.machine());
  std::string keys;
  for (;;) {
    const uint8_t k = con.readKey();
    if (k == '~') return keys;
    if (k == 0) {
      con.readKey();
      keys += '#';
    } else {
      keys += static_cast<char>(k);
    }
    if (keys.size() == 100) con.delay(600);
  }
}

// What xterm, kitty and plain terminals send around a paste (bracketed or not), with a pause
// after the keys before it, as a user makes one.
TEST(TerminalHost, PastesArriveWholeAndUnshifted) {
  std::string text;
  const std::string pattern = "abc XYZ 0123456789 )!@#$%^&*(-=[];',./\\`\r";
  while (text.size() < 500) text += pattern;
  text.resize(500);
  const std::string bracketed = "\x1b[200~" + text + "\x1b[201~";
  const std::string kitty = "\x1b[?27u";  // the answer to the query: events reported apart
  const struct {
    const char* what;
    std::string before, paste, after;
    std::string read_before;  // what the keys before the paste give the program
  } cases[] = {
      {"plain bytes after Ctrl-] 5",
       "\x1d"
       "5",
       text, "", ""},
      {"plain bytes after a Ctrl chord", "\x1b[1;5A", text, "", "#"},
      {"xterm's Ctrl-] 5, bracketed", "\x1b[27;5;93~5", bracketed, "", ""},
      {"xterm, Ctrl+Shift+V after Ctrl-Up", "\x1b[1;5A", bracketed, "", "#"},
      {"kitty, Shift held for Shift+Insert", kitty + "\x1b[57441u", bracketed, "\x1b[57441;2:3u",
       ""},
      {"kitty, Ctrl and Shift held for Ctrl+Shift+V", kitty + "\x1b[57442u\x1b[57441;5u", bracketed,
       "\x1b[57441;6:3u\x1b[57442;5:3u", ""},
      {"kitty, after the hot key chord",
       kitty + "\x1b[57442u\x1b[57447;5u\x1b[57447;6:3u\x1b[57442;5:3u", bracketed, "", ""},
  };
  for (const auto& c : cases) {
    FakeTerminal t(80, 25);
    pc::Machine m;
    std::string read;
    std::thread user([&] {
      t.type(c.before);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      t.type(c.paste);
      t.type(c.after + "~");
    });
    runIn(t, m, {"READ", 0x10000, [&](pc::Process& p) {
                   read = readUntilTilde(p);
                   return 0;
                 }});
    user.join();
    EXPECT_EQ(read, c.read_before + text) << c.what;
  }
}

// A screen that takes a chord as OXSETUP's keyboard set-up does: it waits for Ctrl, notes the
// key pressed under it at interrupt 9, and waits for Ctrl to be let go before asking again.
TEST(TerminalHost, TwoChordsInARowAreBothTaken) {
  FakeTerminal t(80, 25);
  pc::Machine m;
  std::vector<uint8_t> taken;
  std::thread user([&] {
    t.type("\x1b[1;5A");  // Ctrl-Up in xterm, which reports no releases
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.type("\x1b[1;5B");  // Ctrl-Down
  });
  runIn(t, m, {"CHORDS", 0x10000, [&](pc::Process& p) {
                 pc::Machine& mm = p.machine();
                 uint8_t key = 0;
                 const pc::FarPtr old = mm.vector(pc::irq::kKeyboard);
                 mm.setVector(pc::irq::kKeyboard, p.placeHandler([&, old](pc::Regs& r) {
                   const uint8_t code = mm.in(pc::port::kKeyboardData);
                   if (code < 0x80 && code != pc::scan::kCtrl) key = code;
                   mm.callInterruptHandler(old, r);
                 }));
                 auto ctrl = [&] {
                   pc::Regs r;
                   r.setAh(pc::keyboard_fn::kShiftFlags);
                   mm.interrupt(pc::irq::kKeyboardService, r);
                   return (r.al() & pc::shift::kCtrl) != 0;
                 };
                 for (int chord = 0; chord < 2; ++chord) {
                   while (!ctrl()) {
                   }
                   key = 0;
                   while (ctrl() && key == 0) {
                   }
                   taken.push_back(key);
                   while (ctrl()) {
                   }
                 }
                 mm.setVector(pc::irq::kKeyboard, old);
                 return 0;
               }});
  user.join();
  EXPECT_EQ(taken, (std::vector<uint8_t>{pc::scan::kUp, pc::scan::kDown}));
}

}  // namespace
}  // namespace term
