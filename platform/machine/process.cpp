/*
 * Gives a running program its command line from the PSP, addresses in its own code area for
 * handlers, and its ways of ending. Each ending goes through the DOS vector as function 4Ch, like
 * any other DOS call of a program, so that interrupt is expected never to return.
 */
#include "platform/machine/process.h"

#include "platform/core/cpu.h"
#include "platform/core/dos_codes.h"
#include "platform/core/interrupts.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {
constexpr uint16_t kHandlerStride = 4;
// The code area is 0x10 paragraphs, 256 bytes, so at 4 bytes a handler 64 handlers fit, at offsets
// 0 to 252.
constexpr uint16_t kCodeAreaBytes = Process::kCodeParagraphs * 16;
}  // namespace

Process::Process(Machine& machine, uint16_t psp, uint16_t code_segment, uint16_t transfer_segment,
                 uint16_t image_segment, uint32_t image_bytes)
    : machine_(machine),
      psp_(psp),
      code_segment_(code_segment),
      transfer_segment_(transfer_segment),
      image_segment_(image_segment),
      image_bytes_(image_bytes) {}

std::string Process::commandTail() const {
  const Memory& mem = machine_.memory();
  const uint8_t len = mem.read8({psp_, psp::kCommandTail});
  std::string tail;
  // The length byte is taken as stored, but at most 127 characters are read: the room from 81h to
  // the end of the PSP.
  for (uint8_t i = 0; i < len && i < 127; ++i)
    tail.push_back(
        static_cast<char>(mem.read8({psp_, static_cast<uint16_t>(psp::kCommandTail + 1 + i)})));
  return tail;
}

std::vector<std::string> Process::arguments() const {
  std::vector<std::string> args;
  std::string word;
  for (char c : commandTail()) {
    // Runs of blanks give no empty words: " a  b" yields "a" and "b".
    if (c == ' ' || c == '\t') {
      if (!word.empty()) args.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) args.push_back(std::move(word));
  return args;
}

FarPtr Process::placeHandler(Handler handler) {
  if (next_code_offset_ + kHandlerStride > kCodeAreaBytes)
    throw MachineFault("a program placed too many handlers");
  const FarPtr at{code_segment_, next_code_offset_};
  next_code_offset_ = static_cast<uint16_t>(next_code_offset_ + kHandlerStride);
  machine_.placeCode(at, std::move(handler));
  return at;
}

void Process::exitFailed(std::string why, uint8_t code) {
  // The reason is recorded first, since exit never comes back.
  machine_.noteFailure(std::move(why));
  exit(code);
}

// DOS 4Ch through the vector, as every DOS call of a program goes.
void Process::exit(uint8_t code) {
  Regs r;
  r.setAh(dos_fn::kTerminate);
  r.setAl(code);
  machine_.interrupt(irq::kDos, r);
  throw MachineFault("DOS returned from terminate");
}

}  // namespace pc
