#include "platform/terminal/terminfo.h"

#include <unistd.h>

#include <string_view>

// The terminfo calls used here, declared by hand: <term.h> declares `struct term`, which
// clashes with this namespace, and defines capability names (`lines`, `columns`) as macros.
extern "C" {
int setupterm(const char* name, int fd, int* error);
char* tigetstr(const char* capability);
void* set_curterm(void* terminal);
int del_curterm(void* terminal);
}

namespace term {
namespace {

bool present(const char* s) {
  return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

// The VT100 line-drawing characters `acsc` lists as drawn by themselves (pairs of the VT100
// character and the terminal's own; every emulator today has them alike).
std::string lineDrawing(const char* acsc) {
  std::string drawn;
  const std::string_view pairs(acsc);
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == pairs[i + 1]) drawn += pairs[i];
  return drawn;
}

}  // namespace

Abilities terminalAbilities() {
  constexpr int kOk = 0;
  int error = 0;
  Abilities abilities;
  abilities.charset = localeCharset();
  // In UTF-8 every line character goes out as itself; the set is for locales that lack them.
  if (abilities.charset.utf8 || setupterm(nullptr, STDOUT_FILENO, &error) != kOk) return abilities;
  const char* acsc = tigetstr("acsc");
  if (present(acsc) && present(tigetstr("smacs"))) abilities.line_drawing = lineDrawing(acsc);
  del_curterm(set_curterm(nullptr));
  return abilities;
}

}  // namespace term
