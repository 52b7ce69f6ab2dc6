// The calls on DOS's last error: 59h reads it, 5Dh 0Ah sets it; 5Dh 06h gives the swappable
// data area.
#pragma once

namespace pc {

class Call;

void getExtendedError(Call& c);  // 59h
void serverCall(Call& c);        // 5Dh: 06h swappable data area, 0Ah set extended error

}  // namespace pc
