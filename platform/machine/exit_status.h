// How a program's run ended, as the EXEC that started it sees it.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

struct ExitStatus {
  int code = 0;
  bool resident = false;   // ended with "terminate and stay resident"
  uint16_t dos_error = 0;  // the program could not be started (not enough memory)
  // Why the program failed, for the host: programs that end with 0 whatever happened say it
  // here, where DOS cannot see it (empty when it did what was asked).
  std::string failure;
};

}  // namespace pc
