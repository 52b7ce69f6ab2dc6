#include "platform/dos/disk.h"

#include "platform/core/interrupts.h"
#include "platform/dos/state.h"
#include "platform/machine/process_control.h"

namespace pc {
namespace {

constexpr uint8_t kDiskRead = 0x02;  // the INT 13h function a transfer shows as
constexpr FarPtr kAbsoluteDisk{kDosCodeSegment, 0x0108};
// AX of a failed INT 25h/26h: the sector is not found.
constexpr uint16_t kSectorNotFound = 0x0802;

}  // namespace

void diskTransfer(Call& c) {
  Regs d;
  d.setAh(kDiskRead);
  c.m.interrupt(irq::kDisk, d);
}

void installAbsoluteDisk(Machine& m) {
  // Host folders have no sectors to read or write.
  m.placeCode(kAbsoluteDisk, [](Regs& r) {
    r.ax = kSectorNotFound;
    r.setCarry(true);
  });
  m.setVector(irq::kAbsoluteRead, kAbsoluteDisk);
  m.setVector(irq::kAbsoluteWrite, kAbsoluteDisk);
}

void Dos::diskService(Regs& r) {
  m_.enableInterrupts();
  if (m_.config().disk_latency_ns) m_.advanceTo(m_.now() + m_.config().disk_latency_ns);
  r.setAh(0);
  r.setCarry(false);
}

}  // namespace pc
