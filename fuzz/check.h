// Invariants inside the fuzz targets: a broken one ends the run as a crash, so libFuzzer keeps
// the input that broke it.
#pragma once

namespace fuzz {

[[noreturn]] void Fail(const char* what, const char* file, int line);

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::Fail(#condition, __FILE__, __LINE__))
