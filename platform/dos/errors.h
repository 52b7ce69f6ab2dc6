// DOS errors as 59h reports them: each error code with its class, suggested action and locus.
#pragma once
#include <cstdint>

namespace pc {

struct ExtendedError {
  uint16_t code = 0;
  uint8_t error_class = 0;
  uint8_t action = 0;
  uint8_t locus = 0;
};

ExtendedError classify(uint16_t error);

}  // namespace pc
