#include "platform/dos/errors.h"

#include "platform/dos/state.h"

namespace pc {
namespace {

// Extended error classes, actions and loci.
constexpr uint8_t kClassResource = 1, kClassAuthorization = 3, kClassApplication = 7,
                  kClassNotFound = 8, kClassMedia = 11, kClassOther = 13;
constexpr uint8_t kActionRetry = 1, kActionUser = 3, kActionAbort = 4;
constexpr uint8_t kLocusUnknown = 1, kLocusBlock = 2, kLocusMemory = 5;
// What 5D06h says of the swappable data area's size.
constexpr uint16_t kSdaSizeInDos = 0x0080;
constexpr uint16_t kSdaSizeAlways = 0x001A;

}  // namespace

ExtendedError classify(uint16_t error) {
  ExtendedError e{
      .code = error, .error_class = kClassOther, .action = kActionUser, .locus = kLocusBlock};
  switch (error) {
    case dos_error::kFileNotFound:
    case dos_error::kPathNotFound:
    case dos_error::kNoMoreFiles:
      e.error_class = kClassNotFound;
      break;
    case dos_error::kAccessDenied:
    case dos_error::kFileExists:
      e.error_class = kClassAuthorization;
      break;
    case dos_error::kTooManyOpenFiles:
    case dos_error::kInsufficientMemory:
      e.error_class = kClassResource;
      e.action = kActionAbort;
      e.locus = kLocusMemory;
      break;
    case dos_error::kInvalidHandle:
    case dos_error::kInvalidFunction:
    case dos_error::kInvalidBlock:
      e.error_class = kClassApplication;
      e.action = kActionAbort;
      e.locus = kLocusUnknown;
      break;
    case dos_error::kWriteProtected:
    case dos_error::kNotReady:
    case dos_error::kWriteFault:
    case dos_error::kReadFault:
    case dos_error::kDiskFull:
      e.error_class = kClassMedia;
      e.action = kActionRetry;
      break;
    default:
      e.locus = kLocusUnknown;
  }
  return e;
}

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
