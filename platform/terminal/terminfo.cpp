#include "platform/terminal/terminfo.h"

#include <unistd.h>

#if defined(OX_HAVE_TINFO)
// The terminfo calls used here, declared by hand: <term.h> declares `struct term`, which
// clashes with this namespace, and defines capability names (`lines`, `columns`) as macros.
extern "C" {
int setupterm(const char* name, int fd, int* error);
char* tigetstr(const char* capability);
void* set_curterm(void* terminal);
int del_curterm(void* terminal);
}
#endif

namespace term {

bool terminalRepeats() {
#if defined(OX_HAVE_TINFO)
  constexpr int kOk = 0;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != kOk) return false;
  const char* rep = tigetstr("rep");
  const bool repeats = rep != nullptr && rep != reinterpret_cast<const char*>(-1);
  del_curterm(set_curterm(nullptr));
  return repeats;
#else
  return false;
#endif
}

}  // namespace term
