#include "platform/dos/error_calls.h"

#include "platform/dos/state.h"

namespace pc {
namespace {

// What 5D06h says of the swappable data area's size.
constexpr uint16_t kSdaSizeInDos = 0x0080;
constexpr uint16_t kSdaSizeAlways = 0x001A;

}  // namespace

void getExtendedError(Call& c) {
  const ExtendedError& e = c.state.last_error;
  c.r.ax = e.code;
  c.r.setBh(e.error_class);
  c.r.setBl(e.action);
  c.r.setCh(e.locus);
}

void serverCall(Call& c) {
  Regs& r = c.r;
  if (r.al() == dos_fn::kSwappableArea) {
    const FarPtr sda = c.dos.swappableDataArea();
    r.ds = sda.seg;
    r.si = sda.off;
    r.cx = kSdaSizeInDos;
    r.dx = kSdaSizeAlways;
    c.ok(r.ax);
  } else if (r.al() == dos_fn::kSetExtendedError) {
    // DS:DX points at the registers of an error as 59h would return them: AX, BX, CX.
    const FarPtr list = r.dsDx();
    const uint16_t bx = c.mem().read16(list + 2), cx = c.mem().read16(list + 4);
    c.state.last_error = {.code = c.mem().read16(list),
                          .error_class = static_cast<uint8_t>(bx >> 8),
                          .action = static_cast<uint8_t>(bx),
                          .locus = static_cast<uint8_t>(cx >> 8)};
    c.ok(r.ax);
  } else {
    c.fail(dos_error::kInvalidFunction);
  }
}

}  // namespace pc
