#include "platform/dos/system.h"

#include "platform/dos/state.h"

namespace pc {
namespace {

// AL of 33h.
constexpr uint8_t kGetBreak = 0, kSetBreak = 1, kBootDrive = 5;
constexpr uint8_t kDriveC = 3;        // 33h 05h counts from 1 = A
constexpr uint16_t kOemIbm = 0xFF00;  // BX of 30h: OEM FFh, no serial number

}  // namespace

void setVector(Call& c) {
  c.m.setVector(c.r.al(), c.r.dsDx());
}

void getVector(Call& c) {
  const FarPtr v = c.m.vector(c.r.al());
  c.r.es = v.seg;
  c.r.bx = v.off;
}

void version(Call& c) {
  c.r.ax = c.m.config().dos_version;
  c.r.bx = kOemIbm;
  c.r.cx = 0;
}

void ctrlBreak(Call& c) {
  Regs& r = c.r;
  if (r.al() == kGetBreak) {
    r.setDl(c.state.break_flag);
  } else if (r.al() == kSetBreak) {
    c.state.break_flag = r.dl() & 1;
  } else if (r.al() == kBootDrive) {
    r.setDl(kDriveC);
  }
}

void inDosAddress(Call& c) {
  c.r.es = c.dos.inDosFlag().seg;
  c.r.bx = c.dos.inDosFlag().off;
}

}  // namespace pc
