// Draws a known coloured screen, waits for one key and ends with exit status 3: the command
// the tests run under oxcatch-run.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main() {
  winsize ws{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
  std::string s = "\x1b[0m\x1b[2J\x1b[HPlain text";
  s += "\x1b[2;1H";
  for (int i = 0; i < 8; ++i) s += "\x1b[3" + std::to_string(i) + "m" + char('A' + i);
  for (int i = 0; i < 8; ++i) s += "\x1b[9" + std::to_string(i) + "m" + char('a' + i);
  s += "\x1b[0m\x1b[3;1H";
  for (int i = 0; i < 8; ++i) s += "\x1b[4" + std::to_string(i) + "m" + char('0' + i);
  s += "\x1b[0m\x1b[4;1H\x1b[1;33;44m┌─┐│└┘╔═╗║╚╝░▒▓█\x1b[0m";
  s += "\x1b[5;1H\x1b[38;5;196mR\x1b[38;2;250;250;80mY\x1b[48;5;21mB\x1b[0m\x1b[1mb\x1b[0m";
  s += "\x1b[6;1H€\x1b[5mK\x1b[0m\x1b[7mV\x1b[0m\x1b[100mg\x1b[0m";
  s += "\x1b[7;1Hsize " + std::to_string(ws.ws_col) + "x" + std::to_string(ws.ws_row);
  s += "\x1b[25;1H\x1b[32mREADY\x1b[0m";
  fwrite(s.data(), 1, s.size(), stdout);
  fflush(stdout);
  char c;
  (void)!read(STDIN_FILENO, &c, 1);
  return 3;
}
