// A headless PC with OXCATCH started in it, and what a tester reads back: the output of a
// start, the resident copy's settings record, the tones heard and the files written.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/program.h"
#include "capture/settings.h"
#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/core/keys.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/speaker.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/harness/harness.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace oxcatch::testing {

inline const std::string kBanner =
    "\r\nOXCATCH - Ornatex v4.63 Screen Capture Utility\r\n"
    "Saves text screens as .OX, .ANS, .ASC or .COM files while other programs run.\r\n\n";

inline const std::vector<uint32_t> kDone = {700};
inline const std::vector<uint32_t> kFailure = {500, 490, 480, 470, 460, 450,
                                               440, 430, 420, 410, 400};
inline const std::vector<uint32_t> kWaiting = {600, 615, 630, 645, 660, 675,
                                               690, 705, 720, 735, 750};

class Pc {
 public:
  explicit Pc(pc::MachineConfig config = {}) : h(config) {}

  pc::Harness h;
  pc::Machine& m() { return h.machine(); }
  pc::Memory& mem() { return m().memory(); }

  // Starts OXCATCH with this tail; the exit code (-1 when it did not end).
  int start(std::string_view tail = "") {
    m().dos().clearStandardOutput();
    h.start(oxcatchProgram(), tail);
    EXPECT_EQ(h.failure(), "");
    return h.exitCode().value_or(-1);
  }
  std::string output() const { return h.standardOutput(); }

  // The resident copy's settings record, found through the identify query as a start does.
  std::optional<SettingsRecord> resident() {
    const pc::FarPtr at = residentAddress();
    if (at.isNull()) return std::nullopt;
    return SettingsRecord(mem(), at);
  }
  // Where the identify query says the resident signature lies (0000:0000 when none answers).
  pc::FarPtr residentAddress() {
    pc::Regs r;
    r.ax = 0xE11D;
    m().interrupt(pc::irq::kTimeOfDay, r);
    if (!r.esDi().isNull()) {
      EXPECT_EQ(r.cx, 15);
    }
    return r.esDi();
  }
  std::string counter() {
    const auto c = resident()->counter();
    return std::string(c.begin(), c.end());
  }

  uint32_t ticks() { return mem().read32(pc::bda::at(pc::bda::kTickCount)); }

  // Pitches heard since the last call.
  std::vector<uint32_t> heard() {
    std::vector<uint32_t> hz;
    for (const pc::Tone& t : m().speaker().tones()) {
      if (t.hz != 0 && t.end_ns > t.start_ns) hz.push_back(t.hz);
    }
    m().speaker().clearTones();
    return hz;
  }

  void pressHotKey() {
    h.hold(pc::scan::kCtrl);
    h.hold(pc::scan::kRightShift);
    h.letGo(pc::scan::kRightShift);
    h.letGo(pc::scan::kCtrl);
  }

  // A text screen as the BIOS data area describes it.
  void describeScreen(uint8_t mode, uint16_t columns, uint8_t rows) {
    mem().write8(pc::bda::at(pc::bda::kVideoMode), mode);
    mem().write16(pc::bda::at(pc::bda::kColumns), columns);
    mem().write8(pc::bda::at(pc::bda::kRowsMinusOne), static_cast<uint8_t>(rows - 1));
  }
  void putCells(pc::FarPtr at, const std::vector<uint16_t>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) mem().write16(at + uint16_t(i * 2), cells[i]);
  }
  std::string videoBytes(pc::FarPtr at, size_t n) {
    const auto b = mem().bytes(at, n);
    return std::string(b.begin(), b.end());
  }
};

inline uint16_t cell(char ch, uint8_t attr) {
  return static_cast<uint16_t>(static_cast<uint8_t>(ch) | attr << 8);
}

// A program that runs `before`, waits for a key through `wait` and then runs `after`.
inline pc::Program waitingProgram(std::function<void(pc::Process&)> before,
                                  std::function<void(pc::Process&)> wait,
                                  std::function<void(pc::Process&)> after) {
  pc::Program p;
  p.name = "FG";
  p.image_bytes = 0x4000;
  p.main = [=](pc::Process& process) {
    before(process);
    wait(process);
    after(process);
    return 0;
  };
  return p;
}

inline void biosKeyWait(pc::Process& p) {
  pc::Regs r;
  r.setAh(0x00);
  p.machine().interrupt(pc::irq::kKeyboardService, r);
}

inline void dosKeyWait(pc::Process& p) {
  pc::Regs r;
  r.setAh(pc::dos_fn::kReadCharRaw);
  p.machine().interrupt(pc::irq::kDos, r);
}

}  // namespace oxcatch::testing
