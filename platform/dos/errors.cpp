/*
 * Maps a DOS error code to the class, suggested action and locus that 59h reports. Each result
 * starts as class other, user action and block locus, and the switch then overrides those fields
 * for each group of codes.
 */
#include "platform/dos/errors.h"

#include "platform/core/dos_codes.h"

namespace pc {
namespace {

// Extended error classes, actions and loci.
constexpr uint8_t kClassResource = 1, kClassAuthorization = 3, kClassApplication = 7,
                  kClassNotFound = 8, kClassMedia = 11, kClassOther = 13;
constexpr uint8_t kActionRetry = 1, kActionUser = 3, kActionAbort = 4;
constexpr uint8_t kLocusUnknown = 1, kLocusBlock = 2, kLocusMemory = 5;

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
    // Unlisted codes keep class other and user action but get an unknown locus. Media errors are
    // the only group that keeps the default block locus.
    default:
      e.locus = kLocusUnknown;
  }
  return e;
}

}  // namespace pc
