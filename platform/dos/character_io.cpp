#include "platform/dos/character_io.h"

#include <utility>
#include <vector>

#include "platform/core/interrupts.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"
#include "platform/dos/state.h"
#include "platform/machine/host.h"

namespace pc {
namespace {

constexpr uint8_t kTab = 0x09, kBackspace = 0x08, kReturn = 0x0D, kDelete = 0x7F;
constexpr uint16_t kTabStop = 8;
constexpr uint8_t kStringEnd = '$';     // of 09h
constexpr uint8_t kDirectInput = 0xFF;  // DL of 06h: read instead of write

enum class Output { kCooked, kRaw };

// Blanks a TAB stands for: up to the next multiple of 8 columns.
uint16_t tabWidth(uint16_t column) {
  return kTabStop - column % kTabStop;
}

// DOS counts the console's column itself, from the last CR: printable characters step it on
// (DEL does not), a TAB to the next stop, a backspace back; other control characters leave it.
// A program that moves the cursor through the BIOS leaves the count behind, as under DOS.
void countColumn(uint16_t& column, uint8_t ch) {
  if (ch == kTab) {
    column = static_cast<uint16_t>(column + tabWidth(column));
  } else if (ch == kReturn) {
    column = 0;
  } else if (ch == kBackspace) {
    if (column > 0) --column;
  } else if (ch >= 0x20 && ch != kDelete) {
    ++column;
  }
}

void out(Call& c, std::string_view bytes, Output mode) {
  c.dos.appendStandardOutput(bytes);
  const bool to_host = c.m.config().host_stdout;  // the host's terminal has tab stops of its own
  if (to_host) c.m.host().standardOutput(bytes);
  uint16_t& column = c.state.console_column;
  for (const char byte : bytes) {
    const auto ch = static_cast<uint8_t>(byte);
    if (mode == Output::kRaw) {
      if (!to_host) c.m.video().teletype(ch);
      continue;
    }
    if (!to_host && ch == kTab) {
      for (uint16_t i = tabWidth(column); i > 0; --i) c.m.video().teletype(' ');
    } else if (!to_host) {
      c.m.video().teletype(ch);
    }
    countColumn(column, ch);
  }
}

void echo(Call& c, uint8_t ch) {
  consoleOut(c, std::string_view(reinterpret_cast<const char*>(&ch), 1));
}

// Line input has no use for extended keys: their scan codes are dropped.
void dropScanCode(Call& c) {
  c.state.pending_scan = 0;
}

}  // namespace

void consoleOut(Call& c, std::string_view bytes) {
  out(c, bytes, Output::kCooked);
}

uint8_t consoleIn(Call& c) {
  if (const uint8_t scan = std::exchange(c.state.pending_scan, 0)) return scan;
  c.m.enableInterrupts();
  while (!c.m.keyboard().hasKey()) {
    Regs idle;
    c.m.interrupt(irq::kDosIdle, idle);
    if (!c.m.keyboard().hasKey()) c.m.wait(Wait::kKey);
  }
  Regs k;
  k.setAh(keyboard_fn::kRead);
  c.m.interrupt(irq::kKeyboardService, k);
  if (k.al() == 0) c.state.pending_scan = k.ah();
  return k.al();
}

std::string readConsoleLine(Call& c, uint16_t want) {
  std::string line;
  while (line.size() < want) {
    const uint8_t ch = consoleIn(c);
    if (ch == 0) {
      dropScanCode(c);
      continue;
    }
    if (ch == kReturn) {
      line += "\r\n";
      consoleOut(c, "\r\n");
      break;
    }
    line.push_back(static_cast<char>(ch));
    echo(c, ch);
  }
  line.resize(std::min<size_t>(line.size(), want));
  return line;
}

void readCharEcho(Call& c) {
  const uint8_t ch = consoleIn(c);
  echo(c, ch);
  c.r.setAl(ch);
}

void displayChar(Call& c) {
  echo(c, c.r.dl());
}

// 06h writes raw: no TAB expansion, and DOS's column count stays as it was.
void directConsole(Call& c) {
  Regs& r = c.r;
  if (r.dl() != kDirectInput) {
    const char ch = static_cast<char>(r.dl());
    return out(c, std::string_view(&ch, 1), Output::kRaw);
  }
  if (c.state.pending_scan || c.m.keyboard().hasKey()) {
    r.setAl(consoleIn(c));
    r.setZero(false);
  } else {
    Regs idle;
    c.m.interrupt(irq::kDosIdle, idle);
    r.setAl(0);
    r.setZero(true);
  }
}

void readChar(Call& c) {
  c.r.setAl(consoleIn(c));
}

void displayString(Call& c) {
  std::string s;
  for (uint16_t i = 0; i < 0xFFFF; ++i) {
    const uint8_t ch = c.mem().read8(c.r.dsDx() + i);
    if (ch == kStringEnd) break;
    s.push_back(static_cast<char>(ch));
  }
  consoleOut(c, s);
}

void bufferedInput(Call& c) {
  const FarPtr buffer = c.r.dsDx();
  const uint8_t max = c.mem().read8(buffer);
  if (max == 0) return;
  std::string line;
  std::vector<uint16_t> starts;  // the column each character's echo began at
  for (;;) {
    const uint8_t ch = consoleIn(c);
    if (ch == kReturn) break;
    if (ch == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        // A TAB's blanks go together.
        const uint16_t start = starts.back();
        starts.pop_back();
        do {
          consoleOut(c, "\b \b");
        } while (c.state.console_column > start);
      }
      continue;
    }
    if (ch == 0) {
      dropScanCode(c);
      continue;
    }
    if (line.size() + 1 >= max) {  // full: DOS rings instead of taking it
      consoleOut(c, "\a");
      continue;
    }
    line.push_back(static_cast<char>(ch));
    starts.push_back(c.state.console_column);
    echo(c, ch);
  }
  consoleOut(c, "\r");
  c.mem().write8(buffer + 1, static_cast<uint8_t>(line.size()));
  c.mem().write(buffer + 2, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  c.mem().write8(buffer + static_cast<uint16_t>(2 + line.size()), kReturn);
}

void inputStatus(Call& c) {
  c.r.setAl(c.state.pending_scan || c.m.keyboard().hasKey() ? 0xFF : 0x00);
}

}  // namespace pc
