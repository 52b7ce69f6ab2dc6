// What the machine asks of the operating system it boots: the services behind the DOS and disk
// vectors, and running a program. DOS (platform/dos/) is the one there is; the machine never
// includes it, and `Machine::bootDos` (platform/dos/boot.cpp) makes it.
#pragma once
#include <string_view>

namespace pc {

struct ExitStatus;
struct Program;
struct Regs;

class OperatingSystem {
 public:
  virtual ~OperatingSystem() = default;
  virtual void service(Regs& r) = 0;      // INT 21h
  virtual void diskService(Regs& r) = 0;  // the BIOS INT 13h that DOS transfers go through
  // DOS 4Bh for a program of the machine: a PSP and memory of its own, run to its end.
  virtual ExitStatus exec(const Program& program, std::string_view tail) = 0;
};

}  // namespace pc
