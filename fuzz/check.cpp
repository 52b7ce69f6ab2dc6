/*
 * Prints the broken invariant with its file and line to stderr, then aborts.
 */
#include "fuzz/check.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Fail(const char* what, const char* file, int line) {
  // The leading newline keeps the message off any half-written output line.
  std::fprintf(stderr, "\nFuzz invariant broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz
