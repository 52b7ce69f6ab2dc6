// A running program as it sees itself: its PSP, its memory, its command line.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/memory.h"
#include "platform/core/processor.h"

namespace pc {

class Machine;

// The program segment prefix fields the programs read and DOS keeps.
namespace psp {
inline constexpr uint16_t kTopOfMemory = 0x02;       // word
inline constexpr uint16_t kTerminateAddress = 0x0A;  // far pointer (INT 22h)
inline constexpr uint16_t kCtrlBreakAddress = 0x0E;  // far pointer (INT 23h)
inline constexpr uint16_t kCriticalAddress = 0x12;   // far pointer (INT 24h)
inline constexpr uint16_t kParent = 0x16;            // word
inline constexpr uint16_t kHandleTable = 0x18;       // 20 bytes, FFh = unused
inline constexpr uint16_t kEnvironment = 0x2C;       // word
inline constexpr uint16_t kHandleCount = 0x32;       // word
inline constexpr uint16_t kHandleTablePtr = 0x34;    // far pointer
inline constexpr uint16_t kCommandTail = 0x80;       // length byte, then the characters, CR
inline constexpr uint16_t kSize = 0x100;
inline constexpr int kHandles = 20;
}  // namespace psp

class Process {
 public:
  Process(Machine& machine, uint16_t psp, uint16_t code_segment, uint16_t transfer_segment,
          uint16_t image_segment, uint32_t image_bytes);
  // The program's memory: PSP, the handlers' code, the image, then the DOS transfer area.
  static constexpr uint16_t kCodeParagraphs = 0x10;
  static constexpr uint32_t kTransferBytes = 0xFFF0;
  Machine& machine() { return machine_; }
  uint16_t psp() const { return psp_; }
  // The program's own memory: image_bytes bytes starting here (paragraph aligned).
  FarPtr image() const { return {image_segment_, 0}; }
  uint32_t imageBytes() const { return image_bytes_; }
  // Memory of the program's own that DosCalls moves names and data through. It lies behind
  // the image, so a program that stays resident keeping only its image gives it back.
  FarPtr transferArea() const { return {transfer_segment_, 0}; }
  // The command tail at PSP:80h without its length byte and CR.
  std::string commandTail() const;
  // The tail split at blanks and tabs.
  std::vector<std::string> arguments() const;
  // Gives `handler` an address of its own in the program's code, for vectors and far calls.
  FarPtr placeHandler(Handler handler);
  // Runs when the program ends, newest first; not when it stays resident.
  void atExit(std::function<void()> f) { exit_handlers_.push_back(std::move(f)); }
  // DOS function 4Ch.
  [[noreturn]] void exit(uint8_t code);
  // Ends with `code` (0, as the programs do after a failure they have reported on the screen)
  // and tells the host why (the host command's status and one line on stderr).
  [[noreturn]] void exitFailed(std::string why, uint8_t code = 0);

 private:
  friend class Dos;
  Machine& machine_;
  uint16_t psp_;
  uint16_t code_segment_;
  uint16_t next_code_offset_ = 0;
  uint16_t transfer_segment_;
  uint16_t image_segment_;
  uint32_t image_bytes_;
  std::vector<std::function<void()>> exit_handlers_;
};

}  // namespace pc
