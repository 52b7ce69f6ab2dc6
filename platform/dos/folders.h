// The calls on names rather than handles: drives, folders, attributes, delete, rename, and the
// full name of a path.
#pragma once

namespace pc {

class Call;

void selectDrive(Call& c);     // 0Eh
void currentDrive(Call& c);    // 19h
void makeFolder(Call& c);      // 39h
void removeFolder(Call& c);    // 3Ah
void changeFolder(Call& c);    // 3Bh
void deleteFile(Call& c);      // 41h
void fileAttributes(Call& c);  // 43h: 00h get, 01h set
void currentFolder(Call& c);   // 47h
void renameFile(Call& c);      // 56h, and 56h FFh replacing
void trueName(Call& c);        // 60h

}  // namespace pc
