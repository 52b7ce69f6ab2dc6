#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace pc {

class Process;

// A program the machine can start: a C++ entry point and the memory it occupies behind its PSP.
struct Program {
  std::string name;                   // upper case, as typed at the DOS prompt ("OXFONTS")
  uint32_t image_bytes = 0x10000;     // code, data and stack behind the PSP
  std::function<int(Process&)> main;  // its return value is the exit code (as DOS 4Ch)
};

}  // namespace pc
