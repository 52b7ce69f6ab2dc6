#include "platform/terminal/terminfo.h"

#include <unistd.h>

// The terminfo calls used here, declared by hand: <term.h> declares `struct term`, which
// clashes with this namespace, and defines capability names (`lines`, `columns`) as macros.
extern "C" {
int setupterm(const char* name, int fd, int* error);
char* tigetstr(const char* capability);
void* set_curterm(void* terminal);
int del_curterm(void* terminal);
}

namespace term {

bool terminalRepeats() {
  constexpr int kOk = 0;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != kOk) return false;
  const char* rep = tigetstr("rep");
  const bool repeats = rep != nullptr && rep != reinterpret_cast<const char*>(-1);
  del_curterm(set_curterm(nullptr));
  return repeats;
}

}  // namespace term
