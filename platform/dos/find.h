// Directory searches: 4Eh lists the matching names of a folder into the DTA, 4Fh the next one.
// Only host names that fit 8.3 take part.
#pragma once

namespace pc {

class Call;

void findFirst(Call& c);  // 4Eh
void findNext(Call& c);   // 4Fh

}  // namespace pc
