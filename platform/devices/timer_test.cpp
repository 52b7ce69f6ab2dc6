/*
 * Tests for the timer tick, the time-of-day service, the speaker and the BIOS bell, each on a
 * fresh Machine whose emulated time is moved on with advanceMs or advanceTo. Hooks are host
 * callbacks planted at a far address with placeCode and installed through the interrupt vector
 * table, so they run whenever the machine raises that vector. Tones are read back from the
 * speaker's record, with their frequency and a start time in nanoseconds. The bell tests check
 * that three different output paths end in the same single tone.
 */
#include "platform/devices/timer.h"

#include <gtest/gtest.h>

#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/devices/speaker.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/harness/harness.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/services/console.h"
#include "platform/services/dos_calls.h"

namespace pc {
namespace {

// The hook chains to the vector it replaced before reading the count, so each entry in counts is
// the BIOS tick count as the hook sees it; counts[i] == i + 1 means the count is already raised
// for a tick when the user tick runs.
TEST(Timer, TicksReachAHookedUserTickInOrderAndChain) {
  Machine m;
  std::vector<uint32_t> counts;
  const FarPtr old = m.vector(irq::kUserTick);
  const FarPtr hook{0x3000, 0x0020};
  m.placeCode(hook, [&](Regs& r) {
    m.callInterruptHandler(old, r);
    counts.push_back(m.timer().biosTicks());
  });
  m.setVector(irq::kUserTick, hook);
  m.advanceMs(1000);
  // 1000 ms at 18.2 ticks a second is 18.2 ticks, so 18 whole ticks have fired.
  ASSERT_EQ(counts.size(), 18u) << "18.2 ticks a second";
  for (uint32_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], i + 1);
  m.advanceMs(10000);
  // Eleven seconds in all: 11 × 18.2 = 200.2, so the count stands at 200.
  EXPECT_EQ(m.timer().biosTicks(), 200u) << "ten more seconds";
  m.setVector(irq::kUserTick, old);
  m.advanceMs(1000);
  // The ticks of this last second go to the restored vector, leaving counts at the 200 entries
  // gathered before it.
  EXPECT_EQ(counts.size(), 200u) << "the restored vector no longer calls the hook";
}

// Starting two ticks before the day's end, three ticks take the count past the wrap: kTicksPerDay
// − 2 + 3 wraps to 1.
TEST(Timer, CountWrapsAtMidnightAndSetsTheFlag) {
  MachineConfig config;
  config.start_ticks = kTicksPerDay - 2;
  Machine m(config);
  m.advanceTo(Timer::tickTime(3));
  EXPECT_EQ(m.timer().biosTicks(), 1u);
  Regs r;
  // AH 00h of the time-of-day interrupt returns the midnight flag in AL and the count's low word
  // in DX.
  r.setAh(0x00);
  m.interrupt(irq::kTimeOfDay, r);
  EXPECT_EQ(r.al(), 1) << "midnight passed";
  EXPECT_EQ(r.dx, 1);
}

// Each case starts a machine at start_ticks, runs it just past ticks_passed ticks, then checks the
// count after any wraps, the midnight byte in the BIOS data area and when the next tick is due.
TEST(Timer, LongWaitCountsEveryTickAcrossMidnight) {
  struct Case {
    uint32_t start_ticks;
    uint64_t ticks_passed;
    uint32_t expect_count;
    bool midnight;
  } cases[] = {
      {0, 1, 1, false},
      {100, 65'543, 65'643, false},              // an hour
      {kTicksPerDay - 10, 20, 10, true},         // just past midnight
      {5, uint64_t{kTicksPerDay} * 2, 5, true},  // two whole days
  };
  for (const Case& c : cases) {
    MachineConfig config;
    config.start_ticks = c.start_ticks;
    Machine m(config);
    m.enableInterrupts();
    // One time unit past the last wanted tick, so that tick has fired and the next one has not.
    m.advanceTo(Timer::tickTime(c.ticks_passed) + 1);
    EXPECT_EQ(m.timer().biosTicks(), c.expect_count) << c.start_ticks << " + " << c.ticks_passed;
    // The two-day case still expects 1: the byte records that midnight passed, not how many times.
    EXPECT_EQ(m.memory().read8(bda::at(bda::kMidnight)), c.midnight ? 1 : 0);
    // Tick times count from the machine's start whatever start_ticks is, so the next tick is
    // number ticks_passed + 1.
    EXPECT_EQ(m.timer().nextTickTime(), Timer::tickTime(c.ticks_passed + 1));
  }
}

// The cases pin the conversion at midnight, on the hour, at noon and at the day's last second,
// whose count must stay below kTicksPerDay.
TEST(Timer, ATimeOfDayGivesTheTickCountThePcWouldShow) {
  const struct {
    long seconds;
    uint32_t ticks;
  } cases[] = {
      {0, 0},               // midnight
      {3600, 65'543},       // one o'clock
      {43'200, 786'521},    // noon
      {86'399, 1'573'024},  // the last second of the day, still below the day's count
  };
  for (const auto& c : cases) EXPECT_EQ(Timer::ticksAtTimeOfDay(c.seconds), c.ticks) << c.seconds;
}

// On its first call the hook re-enables interrupts and busy-waits 100 ms, long enough for several
// ticks, while tracking how deeply it is entered.
TEST(Timer, TickWaitsWhileAnEarlierTickIsInService) {
  Machine m;
  int depth = 0, max_depth = 0, calls = 0;
  const FarPtr hook{0x3000, 0x0030};
  m.placeCode(hook, [&](Regs&) {
    ++calls;
    max_depth = std::max(max_depth, ++depth);
    m.enableInterrupts();
    // spin takes a loop count, so the wanted time in nanoseconds is divided by the time of one
    // loop.
    if (calls == 1) m.spin(100'000'000 / Machine::kNsPerSpinLoop);  // 100 ms of busy waiting
    --depth;
  });
  m.setVector(irq::kUserTick, hook);
  m.advanceTo(Timer::tickTime(1));
  EXPECT_EQ(max_depth, 1) << "the timer line is blocked until the BIOS sends its EOI";
  EXPECT_EQ(calls, 2) << "one tick was latched during the long handler, the rest lost";
}

// Channel 2 is programmed as the BIOS bell does it: the mode byte to port 43h, then the divisor's
// low and high bytes to port 42h.
TEST(Speaker, ToneIsRecordedFromTheTimerAndPort61) {
  Machine m;
  m.advanceMs(5);
  m.out(0x43, 0xB6);
  // 1193181 / 700 is 1704 in integer division; the recorded tone must still read back as 700 Hz.
  const uint16_t divisor = 1193181 / 700;
  m.out(0x42, divisor & 0xFF);
  m.out(0x42, divisor >> 8);
  // Setting bits 0 and 1 of port 61h, the speaker gate and data bits, starts the tone; clearing
  // them 30 ms later ends it.
  m.out(0x61, m.in(0x61) | 3);
  m.advanceMs(30);
  m.out(0x61, m.in(0x61) & ~3);
  ASSERT_EQ(m.speaker().tones().size(), 1u);
  const Tone& t = m.speaker().tones()[0];
  EXPECT_EQ(t.hz, 700u);
  // The tone began after the first 5 ms of machine time, recorded in nanoseconds.
  EXPECT_EQ(t.start_ns, 5'000'000u);
  EXPECT_EQ(t.durationMs(), 30u);
}

TEST(Speaker, ConsoleSoundAndDelayMakeOneToneOfTheRightLength) {
  Machine m;
  Console con(m);
  con.sound(440);
  con.delay(50);
  con.noSound();
  ASSERT_EQ(m.speaker().tones().size(), 1u);
  EXPECT_EQ(m.speaker().tones()[0].hz, 440u);
  EXPECT_EQ(m.speaker().tones()[0].durationMs(), 50u);
  EXPECT_FALSE(m.speaker().sounding());
}

// The divisor 18 Hz would need, 1193181 / 18 ≈ 66,288, is more than a 16-bit counter holds, and no
// tone may be recorded.
TEST(Speaker, ToneTooLowForTheTimerIsNotSounded) {
  Machine m;
  Console con(m);
  con.sound(18);
  con.delay(10);
  con.noSound();
  EXPECT_TRUE(m.speaker().tones().empty());
}

// One way for a program to print the bell character; name becomes the instantiated test's suffix.
struct BellCase {
  const char* name;
  std::function<void(Process&)> ring;
};

class Bell : public testing::TestWithParam<BellCase> {};

// Each variant prints "ab" through the console, then the bell through its own path, inside a
// program run by the harness.
TEST_P(Bell, BellCharacterSoundsTheBiosBeepAndPrintsNothing) {
  Harness h;
  h.start(Program{"BELL", 0x1000, [](Process& p) {
                    Console con(p.machine());
                    con.write("ab");
                    GetParam().ring(p);
                    return 0;
                  }});
  ASSERT_EQ(h.exitCode(), 0) << h.failure();
  ASSERT_EQ(h.tones().size(), 1u);
  // 896 Hz and 484 ms are the tone Video::bell sounds from its fixed divisor and length.
  EXPECT_EQ(h.tones()[0].hz, 896u);
  EXPECT_EQ(h.tones()[0].durationMs(), 484u);
  // The cell after "ab" stays blank and the cursor does not move, so the bell character never
  // reaches the screen.
  EXPECT_EQ(h.row(1).substr(0, 3), "ab ");
  EXPECT_EQ(h.cursorColumn(), 3);
  EXPECT_FALSE(h.machine().speaker().sounding());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Bell,
    testing::Values(BellCase{"Console", [](Process& p) { Console(p.machine()).write("\a"); }},
                    BellCase{"DosDisplayChar",
                             [](Process& p) {
                               Regs r;
                               r.setAh(dos_fn::kDisplayChar);
                               r.setDl(0x07);
                               p.machine().interrupt(0x21, r);
                             }},
                    BellCase{"BiosTeletype",
                             [](Process& p) {
                               Regs r;
                               // AH carries the teletype function and AL the character 07h.
                               r.ax = video_fn::kTeletype << 8 | 0x07;
                               p.machine().interrupt(0x10, r);
                             }}),
    [](const testing::TestParamInfo<BellCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace pc
