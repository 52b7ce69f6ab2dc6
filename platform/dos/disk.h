// DOS and the disk below it: each file transfer goes through the BIOS INT 13h, where resident
// programs that count disk calls see it; INT 25h/26h (absolute sectors) have no disk to reach.
#pragma once

namespace pc {

class Call;
class Machine;

void diskTransfer(Call& c);
// Places DOS's INT 25h and 26h and points their vectors at it.
void installAbsoluteDisk(Machine& m);

}  // namespace pc
