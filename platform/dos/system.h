// The calls on DOS itself rather than on files: vectors, version, break flag, InDOS address.
#pragma once

namespace pc {

class Call;

void setVector(Call& c);     // 25h
void getVector(Call& c);     // 35h
void version(Call& c);       // 30h
void ctrlBreak(Call& c);     // 33h
void inDosAddress(Call& c);  // 34h

}  // namespace pc
