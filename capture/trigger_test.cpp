// The resident copy's triggers (hot key, single and interval timers, idle) and the DOS-safe
// capture: waiting while DOS or the disk is busy, and leaving the interrupted program as it was.
#include <gtest/gtest.h>

#include "capture/test_fixture.h"
#include "platform/services/dos_calls.h"

namespace oxcatch::testing {
namespace {

using pc::scan::kAlt;
using pc::scan::kCtrl;
using pc::scan::kLeftShift;
using pc::scan::kRightShift;

// A capture is written as the last key of Ctrl+RightShift goes down, not on its release. Another
// one comes only after a key of the combination is released and pressed again.
TEST(HotKey, FiresOncePerPressOfTheWholeCombination) {
  Pc pc;
  pc.start();
  pc.heard();
  pc.h.hold(kCtrl);
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  pc.h.hold(kRightShift);
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX"));
  EXPECT_EQ(pc.heard(), kDone);
  pc.h.press(pc::scan::kA);  // other keys while it is held capture nothing more
  pc.h.hold(kRightShift);    // nor does the key repeating
  EXPECT_FALSE(pc.h.fileExists("SCRN0001.OX"));
  pc.h.letGo(kRightShift);
  pc.h.hold(kRightShift);
  EXPECT_TRUE(pc.h.fileExists("SCRN0001.OX"));
  pc.h.letGo(kRightShift);
  pc.h.letGo(kCtrl);

  // Ctrl with the left Shift is not the default combination, so no file appears and the counter
  // stays at the next name, SCRN0002.
  pc.h.hold(kCtrl);
  pc.h.hold(kLeftShift);
  pc.h.letGo(kLeftShift);
  pc.h.letGo(kCtrl);
  EXPECT_FALSE(pc.h.fileExists("SCRN0002.OX"));
  EXPECT_EQ(pc.counter(), "SCRN0002");
}

// The combination only has to be among the keys held, so an extra Alt does not stop it from
// matching.
TEST(HotKey, ExtraKeysHeldDoNotStopIt) {
  Pc pc;
  pc.start();
  pc.h.hold(kAlt);
  pc.h.hold(kCtrl);
  pc.h.hold(kRightShift);
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX"));
}

// /KEY replaces the default combination, so Ctrl+RightShift no longer captures. The chosen keys
// still match when pressed in the reverse of the tail's order.
TEST(HotKey, ChosenKeysOnly) {
  Pc pc;
  pc.start("/KEY ALT LSHIFT");
  pc.pressHotKey();
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  pc.h.hold(kLeftShift);
  pc.h.hold(kAlt);
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX"));
}

// A hot-key capture taken while a single or interval timer is pending leaves the timed mode in
// place. A single timer firing is different: it switches the mode to kHotKey.
TEST(HotKey, WorksWhileTimedCapturesAreSet) {
  for (const char* tail : {"/KEY ALT /SINGLE 100", "/KEY ALT /INTERVAL 100"}) {
    Pc pc;
    pc.start(tail);
    const uint8_t timed = pc.resident()->mode();
    pc.h.hold(kAlt);
    EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX")) << tail;
    EXPECT_EQ(pc.resident()->mode(), timed) << tail;
  }
}

TEST(Timer, SingleCaptureComesAtTheTickAfterTheDueTimeHasPassed) {
  Pc pc;
  pc.start("/SINGLE 10");
  const auto record = pc.resident();
  const int32_t due = record->dueTime();
  ASSERT_LT(static_cast<int32_t>(pc.ticks()), due);
  while (static_cast<int32_t>(pc.ticks()) < due) pc.h.advanceTicks(1);
  // With the count equal to the due time the mode is still kSingle, because a request needs the
  // count to exceed the due time.
  EXPECT_EQ(record->mode(), mode::kSingle);
  pc.h.advanceTicks(1);  // the count now exceeds the due time: the capture is requested
  EXPECT_EQ(record->mode(), mode::kHotKey);
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  // The request is written at the following tick.
  pc.h.advanceTicks(1);
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX"));
  // A single capture does not repeat: 500 more ticks write nothing, while the hot key still works.
  pc.h.advanceTicks(500);
  EXPECT_FALSE(pc.h.fileExists("SCRN0001.OX"));
  pc.pressHotKey();
  EXPECT_TRUE(pc.h.fileExists("SCRN0001.OX"));
}

TEST(Timer, IntervalCapturesKeepTheirRhythm) {
  Pc pc;
  pc.start("/I 1 /ASCII");
  const auto record = pc.resident();
  // /I 1 spaces captures 18 ticks apart. The ticks run to first_due + 38, just past the third due
  // time (first_due + 36), so exactly three files exist. The due time has moved to first_due + 54,
  // stepping from each previous due time.
  const int32_t first_due = record->dueTime();
  while (static_cast<int32_t>(pc.ticks()) <= first_due + 1 + 18 * 2) pc.h.advanceTicks(1);
  EXPECT_TRUE(pc.h.fileExists("SCRN0002.ASC"));
  EXPECT_FALSE(pc.h.fileExists("SCRN0003.ASC"));
  EXPECT_EQ(record->dueTime(), first_due + 3 * 18);
  EXPECT_EQ(record->mode(), mode::kInterval);
}

TEST(Timer, FailingIntervalCaptureFallsBackToTheHotKey) {
  Pc pc;
  pc.start("/INTERVAL 1");
  const auto record = pc.resident();
  // Writes to SCRN files fail with disk full.
  pc.m().dos().inject({.function = pc::dos_fn::kWrite,
                       .name_contains = "SCRN",
                       .times = -1,
                       .error = pc::dos_error::kDiskFull});
  pc.heard();
  pc.h.advanceTicks(80);
  EXPECT_EQ(record->mode(), mode::kHotKey);
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  EXPECT_EQ(pc.heard(), kFailure);  // once: no further interval captures
  // The failed capture still moves the counter past its name, although no file is left.
  EXPECT_EQ(pc.counter(), "SCRN0001");
}

TEST(Timer, DueTimeCarriesAcrossMidnight) {
  pc::MachineConfig config;
  // The count wraps to 0 after 100 ticks. So 183 ticks after the start it reads 83, and the file
  // appears at 84.
  config.start_ticks = pc::kTicksPerDay - 100;
  Pc pc(config);
  pc.start("/SINGLE 10");
  for (int i = 0; i < 400 && !pc.h.fileExists("SCRN0000.OX"); ++i) pc.h.advanceTicks(1);
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX"));
  // Requested once more than 182 ticks had passed since the start, written a tick later.
  EXPECT_EQ(pc.ticks(), 84u);
}

TEST(Timer, ClockSetBackIsNotMidnight) {
  pc::MachineConfig config;
  config.start_ticks = 50000;
  Pc pc(config);
  pc.start("/SINGLE 10");
  const auto record = pc.resident();
  const int32_t due = record->dueTime();
  pc.h.advanceTicks(5);
  pc::Regs r;
  r.setAh(0x01);  // set the BIOS tick count, as the TIME command does
  r.cx = 0;
  r.dx = 40000;
  pc.m().interrupt(pc::irq::kTimeOfDay, r);
  // The count was set back from about 50005 to 40000, below the start. The due time is kept rather
  // than treated as a wrap past midnight, so 20 ticks later no capture has come.
  pc.h.advanceTicks(20);
  EXPECT_EQ(record->dueTime(), due);
  EXPECT_EQ(record->mode(), mode::kSingle);
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
}

TEST(Busy, RequestWaitsWhileDosIsBusyAndIsDroppedAtCount81) {
  Pc pc;
  pc.start();
  const pc::FarPtr in_dos = pc.m().dos().inDosFlag();
  // A nonzero InDOS makes DOS look busy, so the hot-key request is held.
  pc.mem().write8(in_dos, 1);
  pc.heard();
  pc.pressHotKey();
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  // No signal sounds at 18 ticks; the first comes at 19. The three more expected by 80 ticks fit
  // waiting signals at counts 19, 38, 57 and 76.
  pc.h.advanceTicks(18);
  EXPECT_EQ(pc.heard(), std::vector<uint32_t>{});
  pc.h.advanceTicks(1);
  EXPECT_EQ(pc.heard(), kWaiting);
  pc.h.advanceTicks(80 - 19);
  std::vector<uint32_t> three;
  for (int i = 0; i < 3; ++i) three.insert(three.end(), kWaiting.begin(), kWaiting.end());
  EXPECT_EQ(pc.heard(), three);
  pc.h.advanceTicks(1);  // count 81: dropped
  // Freeing DOS after the drop brings neither a file nor a signal in the next 100 ticks, because
  // the request is gone.
  pc.mem().write8(in_dos, 0);
  pc.h.advanceTicks(100);
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  EXPECT_EQ(pc.heard(), std::vector<uint32_t>{});
}

TEST(Busy, RequestRunsAtTheFirstTickWithDosFree) {
  Pc pc;
  pc.start();
  const pc::FarPtr critical = pc.m().dos().criticalErrorFlag();
  // The critical-error flag holds the request just as InDOS does. Thirty ticks stay below the drop
  // at count 81, so the request is still pending when the flag clears.
  pc.mem().write8(critical, 1);
  pc.pressHotKey();
  pc.h.advanceTicks(30);
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  pc.mem().write8(critical, 0);
  pc.h.advanceTicks(1);
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX"));
}

TEST(Busy, RequestWaitsForTheDiskCallInProgress) {
  struct Case {
    uint8_t vector;
    const char* tail;
    bool written_during_transfer;
  };
  const Case cases[] = {{pc::irq::kDisk, "", false},
                        {pc::irq::kAbsoluteRead, "", false},
                        {pc::irq::kAbsoluteWrite, "", false},
                        {pc::irq::kDisk, "/MINMODE", true}};  // not counted, so not waited for
  for (const Case& c : cases) {
    Pc pc;
    // A disk driver below OXCATCH, in the middle of a long transfer when the user presses the
    // hot key.
    const pc::FarPtr below = pc.m().vector(c.vector);
    const pc::FarPtr driver{0x9000, 0x0000};
    bool slow = false;
    bool written_during_transfer = false;
    // The first call with slow set acts out a long transfer: it clears slow, enables interrupts so
    // timer ticks run, presses the hot key and lets 6000 ms pass. Only the kDisk case passes the
    // call on to the handler below.
    pc.m().placeCode(driver, [&](pc::Regs& r) {
      if (slow) {
        slow = false;
        pc.m().enableInterrupts();
        pc.m().keyboard().press(kCtrl);
        pc.m().keyboard().press(kRightShift);
        pc.m().advanceMs(6000);  // longer than the wait for DOS
        written_during_transfer = pc.h.fileExists("SCRN0000.OX");
      }
      if (c.vector == pc::irq::kDisk) pc.m().callInterruptHandler(below, r);
    });
    pc.m().setVector(c.vector, driver);
    pc.start(c.tail);
    pc.heard();
    slow = true;
    pc::Regs r;
    r.setAh(0x02);
    pc.m().interrupt(c.vector, r);
    // For vectors 13h, 25h and 26h the request is not dropped, even though the transfer ran past
    // the wait for DOS. It is written at the next tick after the call returns. With /MINMODE it is
    // written during the transfer.
    EXPECT_EQ(written_during_transfer, c.written_during_transfer) << int(c.vector) << c.tail;
    if (!c.written_during_transfer) {
      // No waiting signal: DOS itself is free.
      EXPECT_EQ(pc.heard(), std::vector<uint32_t>{}) << int(c.vector);
      pc.h.advanceTicks(1);
      EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX")) << int(c.vector);
    }
  }
}

TEST(Idle, CaptureRunsWhileDosWaitsForConsoleInput) {
  Pc pc;
  pc.start("/ANSI");
  // The foreground program sits in DOS's raw console read, so InDOS is set, yet the hot key still
  // captures at once. Typing a key then lets the program finish with exit code 0.
  pc.h.start(waitingProgram([](pc::Process&) {}, dosKeyWait, [](pc::Process&) {}));
  ASSERT_TRUE(pc.h.running());
  ASSERT_NE(pc.mem().read8(pc.m().dos().inDosFlag()), 0);  // inside DOS's console read
  pc.h.hold(kCtrl);
  pc.h.hold(kRightShift);
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.ANS"));
  pc.h.letGo(kRightShift);
  pc.h.letGo(kCtrl);
  pc.h.type("x");
  EXPECT_EQ(pc.h.exitCode(), 0);
}

TEST(Idle, RunsAPendingCaptureOnlyFromDosItsOwnConsoleWait) {
  struct Case {
    uint8_t in_dos, critical;
    bool written;
  };
  // Only InDOS 1 with no critical error lets INT 28h run the pending capture. InDOS 2 shows DOS
  // inside more than its console wait, and a set critical-error flag blocks the capture here just
  // as it does at a tick.
  const Case cases[] = {{1, 0, true}, {2, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    Pc pc;
    pc.start();
    pc.mem().write8(pc.m().dos().inDosFlag(), 1);
    pc.pressHotKey();  // DOS is busy: the request waits
    pc.mem().write8(pc.m().dos().inDosFlag(), c.in_dos);
    pc.mem().write8(pc.m().dos().criticalErrorFlag(), c.critical);
    pc::Regs r;
    pc.m().interrupt(pc::irq::kDosIdle, r);
    EXPECT_EQ(pc.h.fileExists("SCRN0000.OX"), c.written) << int(c.in_dos) << int(c.critical);
  }
}

// What a program can see of its DOS state.
struct DosState {
  uint16_t psp = 0;
  pc::FarPtr dta;
  // These are the AX, BX and CX answers of the extended-error call; comparing them makes a capture
  // keep the program's last error.
  uint16_t error = 0, error_class = 0, locus = 0;
  pc::FarPtr stack;
  // Ctrl-Break, Ctrl-C, critical-error and DOS vectors, in that order.
  std::vector<pc::FarPtr> vectors;
  uint16_t open_files = 0;
  bool operator==(const DosState&) const = default;
};

DosState dosState(pc::Process& p) {
  pc::Machine& m = p.machine();
  pc::DosCalls dos(p);
  DosState s;
  s.psp = dos.getPsp();
  s.dta = dos.getDta();
  pc::Regs e;
  e.setAh(pc::dos_fn::kExtendedError);
  m.interrupt(pc::irq::kDos, e);
  s.error = e.ax;
  s.error_class = e.bx;
  s.locus = e.cx;
  s.stack = m.stackPointer();
  for (uint8_t v : {0x1B, 0x23, 0x24, 0x21}) s.vectors.push_back(m.vector(v));
  s.open_files = m.dos().openFileCount();
  return s;
}

TEST(DosSafeCapture, InterruptedProgramFindsItsStateAsItLeftIt) {
  Pc pc;
  pc.start();
  DosState before, after;
  int dos_calls_seen_by_later_hook = 0;
  const pc::Program program = waitingProgram(
      [&](pc::Process& p) {
        pc::DosCalls dos(p);
        dos.setDta({p.image().seg, 0x0200});
        EXPECT_FALSE(dos.close(99).ok);  // an error unlike any the capture itself meets
        // A program that hooks INT 21h after OXCATCH: the capture bypasses it.
        const pc::FarPtr dos_vector = p.machine().vector(pc::irq::kDos);
        const pc::FarPtr hook = p.placeHandler([&, dos_vector](pc::Regs& r) {
          ++dos_calls_seen_by_later_hook;
          p.machine().callInterruptHandler(dos_vector, r);
        });
        p.machine().setVector(pc::irq::kDos, hook);
        before = dosState(p);
        // Reset after the snapshot because dosState's own DOS calls pass through the hook. From
        // here on only calls made during the capture count.
        dos_calls_seen_by_later_hook = 0;
      },
      biosKeyWait, [&](pc::Process& p) { after = dosState(p); });
  pc.h.start(program);
  ASSERT_TRUE(pc.h.running());
  pc.h.hold(kCtrl);
  pc.h.hold(kRightShift);
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX"));
  EXPECT_EQ(dos_calls_seen_by_later_hook, 0);
  pc.h.type("x");
  EXPECT_EQ(pc.h.exitCode(), 0);
  EXPECT_EQ(before.error, pc::dos_error::kInvalidHandle);
  // PSP, DTA, extended error, stack pointer, the four vectors and the open-file count all match
  // their values before the capture.
  EXPECT_EQ(after, before);
}

TEST(DosSafeCapture, FileHandlesComeFromTheResidentCopyNotTheInterruptedProgram) {
  Pc pc;
  pc.start();
  pc.h.writeFile("DATA.TXT", "x");
  int opened = 0;
  pc.h.start(waitingProgram(
      [&](pc::Process& p) {
        // A program that has used up every handle of its own.
        pc::DosCalls dos(p);
        while (dos.open("DATA.TXT", pc::dos_open::kRead).ok) ++opened;
      },
      biosKeyWait, [](pc::Process&) {}));
  // The program kept opening until DOS refused, so no handle of its own is free. The capture still
  // completes with the done signal.
  ASSERT_GT(opened, 0);
  pc.heard();
  pc.pressHotKey();
  EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX"));
  EXPECT_EQ(pc.heard(), kDone);
  pc.h.type("x");
  EXPECT_EQ(pc.h.exitCode(), 0);
}

TEST(DosSafeCapture, EveryDosVersionGetsItsOwnPspCallsAndErrorAnswer) {
  // For each version, the PSP read after the capture and a cleared critical-error flag show that
  // the capture handed the program back its own PSP and left the flag at 0.
  for (const uint16_t version : {0x0002, 0x0003, 0x1E03, 0x0005}) {
    pc::MachineConfig config;
    config.dos_version = version;
    Pc pc(config);
    pc.start();
    uint16_t psp_before = 0, psp_after = 0;
    pc.h.start(waitingProgram([&](pc::Process& p) { psp_before = pc::DosCalls(p).getPsp(); },
                              biosKeyWait,
                              [&](pc::Process& p) { psp_after = pc::DosCalls(p).getPsp(); }));
    pc.pressHotKey();
    EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX")) << std::hex << version;
    pc.h.type("x");
    EXPECT_EQ(psp_after, psp_before) << std::hex << version;
    EXPECT_EQ(pc.mem().read8(pc.m().dos().criticalErrorFlag()), 0) << std::hex << version;

    // A disk error during a capture: DOS 2 is told to ignore it, later versions to fail.
    pc.m().dos().inject({.function = pc::dos_fn::kWrite,
                         .name_contains = "SCRN0001",
                         .error = pc::dos_error::kWriteFault,
                         .critical = true});
    pc.heard();
    pc.pressHotKey();
    // The injected critical write fault first gives three 300 Hz beeps. On DOS 2 the error is
    // ignored, so the file is written and the done signal sounds. Other versions fail the call,
    // with the failure signal and no file.
    const bool dos2 = version == 0x0002;
    std::vector<uint32_t> expected = {300, 300, 300};
    const std::vector<uint32_t>& outcome = dos2 ? kDone : kFailure;
    expected.insert(expected.end(), outcome.begin(), outcome.end());
    EXPECT_EQ(pc.heard(), expected) << std::hex << version;
    EXPECT_EQ(pc.h.fileExists("SCRN0001.OX"), dos2) << std::hex << version;
  }
}

TEST(DosSafeCapture, CriticalErrorsAreSignalledAndFailTheCall) {
  Pc pc;
  pc.start("/ASCII");
  const pc::FarPtr critical_vector = pc.m().vector(pc::irq::kCriticalError);
  pc.m().dos().inject({.function = pc::dos_fn::kWrite,
                       .name_contains = "SCRN0000",
                       .error = pc::dos_error::kWriteFault,
                       .critical = true});
  pc.heard();
  pc.pressHotKey();
  std::vector<uint32_t> expected = {300, 300, 300};
  expected.insert(expected.end(), kFailure.begin(), kFailure.end());
  EXPECT_EQ(pc.heard(), expected);
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.ASC"));
  // After the capture the critical-error vector is as it was. The next hot key writes
  // SCRN0001.ASC, because the failed capture still used up SCRN0000.
  EXPECT_EQ(pc.m().vector(pc::irq::kCriticalError), critical_vector);
  pc.pressHotKey();
  EXPECT_TRUE(pc.h.fileExists("SCRN0001.ASC"));
}

TEST(DosSafeCapture, DisabledCaptureModeWritesNothing) {
  Pc pc;
  pc.start();
  // In disabled mode the hot key writes nothing and, unlike a failed write, leaves the counter
  // unchanged.
  pc.resident()->setMode(mode::kDisabled);
  pc.pressHotKey();
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  EXPECT_EQ(pc.counter(), "SCRN0000");
}

}  // namespace
}  // namespace oxcatch::testing
