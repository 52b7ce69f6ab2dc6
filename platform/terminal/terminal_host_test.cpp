#include "platform/terminal/terminal_host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/bios_data.h"
#include "platform/console.h"
#include "platform/dos_calls.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/process.h"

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
        if (query != std::string::npos && answer_column_ > 0) {
          answered_ = query + 1;
          const std::string answer = "\x1b[1;" + std::to_string(answer_column_) + "R";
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
  // Answers the cursor position query with this column (1-based); 0: never answers.
  void answerCursorQueriesWith(int column) { answer_column_ = column; }
  void type(std::string_view bytes) {
    EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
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
  std::atomic<int> answer_column_{0};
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
// scan-code capture) still gets every key: once the full buffer stops moving, keys go on.
TEST(TerminalHost, KeysKeepComingToAProgramThatNeverEmptiesTheBiosBuffer) {
  FakeTerminal t(80, 25);
  pc::Machine m;
  constexpr int kKeys = 20;
  int makes = 0;
  t.type(std::string(kKeys, 'w'));
  runIn(t, m, {"SCANS", 0x10000, [&](pc::Process& p) {
                 pc::Machine& mm = p.machine();
                 const pc::FarPtr old = mm.vector(pc::irq::kKeyboard);
                 mm.setVector(pc::irq::kKeyboard, p.placeHandler([&, old](pc::Regs& r) {
                   if (mm.in(pc::port::kKeyboardData) < 0x80) ++makes;
                   mm.callInterruptHandler(old, r);
                 }));
                 pc::Console con(mm);
                 for (int waited = 0; makes < kKeys && waited < 3000; waited += 10) con.delay(10);
                 mm.setVector(pc::irq::kKeyboard, old);
                 return 0;
               }});
  EXPECT_EQ(makes, kKeys);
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
    t.answerCursorQueriesWith(c.answer_column);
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
    t.type("x\x1b");
    const Outcome run = runIn(t, m, {"ECHO", 0x10000, echoUntilEsc});
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Type:"), std::string::npos);
  }
}

}  // namespace
}  // namespace term
