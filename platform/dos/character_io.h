// The console as DOS serves it: keys through INT 16h with INT 28h while waiting, and output
// to the screen (or the host's standard output) with TABs expanded as DOS's CON device does.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class Call;

// Output the way 02h, 09h and 40h write to the console: recorded as standard output, and a
// TAB shown as blanks up to the next multiple of 8 by DOS's own count of the column.
void consoleOut(Call& c, std::string_view bytes);
// The next key; an extended key comes as 0, then its scan code at the next read.
uint8_t consoleIn(Call& c);
// A line from the console for a read of CON through a handle (3Fh): echoed, ended by CR (given
// as CR LF), at most `want` bytes.
std::string readConsoleLine(Call& c, uint16_t want);

void readCharEcho(Call& c);   // 01h
void displayChar(Call& c);    // 02h
void directConsole(Call& c);  // 06h
void readChar(Call& c);       // 07h and 08h
void displayString(Call& c);  // 09h
void bufferedInput(Call& c);  // 0Ah
void inputStatus(Call& c);    // 0Bh

}  // namespace pc
