// The memory calls on DOS's arena.
#pragma once

namespace pc {

class Call;

void allocateMemory(Call& c);  // 48h
void freeMemory(Call& c);      // 49h
void resizeMemory(Call& c);    // 4Ah

}  // namespace pc
