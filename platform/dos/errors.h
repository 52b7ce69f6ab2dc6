// DOS errors as 59h reports them: each error code with its class, suggested action and locus.
#pragma once
#include <cstdint>

namespace pc {

class Call;

struct ExtendedError {
  uint16_t code = 0;
  uint8_t error_class = 0;
  uint8_t action = 0;
  uint8_t locus = 0;
};

ExtendedError classify(uint16_t error);

void getExtendedError(Call& c);  // 59h
void serverCall(Call& c);        // 5Dh: 06h swappable data area, 0Ah set extended error

}  // namespace pc
