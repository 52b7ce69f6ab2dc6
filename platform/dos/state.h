// What DOS keeps between calls, and the context one INT 21h call runs in (private to DOS).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/cpu.h"
#include "platform/dos/arena.h"
#include "platform/dos/dos.h"
#include "platform/dos/errors.h"
#include "platform/dos/host_file.h"
#include "platform/dos/names.h"
#include "platform/machine/machine.h"

namespace pc {

class Process;

enum class Device : uint8_t { kNone, kConsole, kNull };

// An entry of the system file table: a host file or a device, shared by the handles that
// name it (a child inherits its parent's).
struct OpenFile {
  HostFile host;
  Device device = Device::kNone;
  std::string name;  // DOS name
  uint8_t access = 0;
  int refs = 0;
};

// A directory search (4Eh), continued by 4Fh: the DTA's first word holds its number.
struct Search {
  std::vector<std::pair<std::string, std::filesystem::path>> entries;  // DOS name, host file
  size_t next = 0;
};

struct Dos::Impl {
  explicit Impl(Machine& m) : arena(m) {}
  DosFileSystem fs;
  std::vector<OpenFile> files;  // the system file table
  Arena arena;
  std::map<uint16_t, Process*> processes;  // by PSP
  std::vector<Search> searches;
  ExtendedError last_error;
  uint16_t last_return = 0;  // 4Dh: exit code, and how the child ended in the high byte
  uint8_t break_flag = 0;
  uint8_t pending_scan = 0;     // an extended key's scan code, due at the next character read
  uint16_t console_column = 0;  // DOS's own count of the console's column, for TAB stops
};

// Everything one INT 21h call needs, so the handlers stay short.
class Call {
 public:
  Call(Machine& machine, Dos& d, Dos::Impl& s, Regs& regs)
      : m(machine), dos(d), state(s), r(regs) {}
  Machine& m;
  Dos& dos;
  Dos::Impl& state;
  Regs& r;
  std::optional<uint16_t> transfer_limit;  // an injected fault cuts a read or write to this

  Memory& mem() { return m.memory(); }
  uint8_t function() const { return r.ah(); }
  // Carry set and AX the error, which 59h reports from now on.
  void fail(uint16_t error) {
    r.ax = error;
    r.setCarry(true);
    state.last_error = classify(error);
  }
  void ok(uint16_t ax) {
    r.ax = ax;
    r.setCarry(false);
  }
};

using DosHandler = void (*)(Call&);

}  // namespace pc
