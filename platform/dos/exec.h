// Processes: the PSP every program gets (one builder for the first one DOS makes at start-up
// and for EXEC), EXEC, terminate and the calls on the current PSP and DTA.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/machine/process.h"

namespace pc {

class Call;
class Machine;

struct PspSetup {
  uint16_t parent = 0;
  uint16_t top = 0;  // the first segment behind the program's memory
  uint16_t environment = 0;
  std::array<uint8_t, psp::kHandles> handles{};
  std::string_view tail;
};

// Writes a whole PSP at `segment`: the vectors a program's end restores are the machine's now.
void buildPsp(Machine& m, uint16_t segment, const PspSetup& setup);

void keepProcess(Call& c);  // 31h
void exec(Call& c);         // 4Bh 00h: load and run
void terminate(Call& c);    // 4Ch
void returnCode(Call& c);   // 4Dh
void setPsp(Call& c);       // 50h
void getPsp(Call& c);       // 51h and 62h
void setDta(Call& c);       // 1Ah
void getDta(Call& c);       // 2Fh

}  // namespace pc
