/*
 * Builds PSPs and runs child programs as nested host calls. Dos::exec takes the environment and
 * process memory from the arena, writes the PSP, registers a Process and calls the program's main
 * inside a retry loop. Every program end goes through Dos::terminate, which restores the vectors
 * saved in the PSP, frees or shrinks memory and then throws. ProgramTerminated ends the loop,
 * while FarJump makes the loop call the far target next. The INT 21h handlers below decode
 * registers and forward to Dos or the shared state.
 */
#include "platform/dos/exec.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/core/interrupts.h"
#include "platform/dos/handles.h"
#include "platform/dos/state.h"
#include "platform/machine/exit_status.h"
#include "platform/machine/process_control.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

// 10h paragraphs make a 256-byte environment block, zeroed before the strings are written.
constexpr uint16_t kEnvironmentParagraphs = 0x10;
constexpr uint16_t kMinimumResident = 6;  // 31h keeps at least the PSP's first 60h bytes
constexpr uint8_t kReturnResident = 3;    // AH of 4Dh after 31h
constexpr uint8_t kLoadAndRun = 0;        // AL of 4Bh
// A count byte, at most 126 characters and the 0Dh end byte fill 128 bytes.
constexpr size_t kMaxTail = 126;
constexpr uint8_t kInt20[] = {0xCD, 0x20};
constexpr uint8_t kFarCallEntry[] = {0xCD, 0x21, 0xCB};  // INT 21h, RETF
constexpr uint16_t kFarCallEntryOffset = 0x50;
constexpr uint16_t kTailBlockTail = 2;  // far pointer to the command tail in 4Bh's parameter block

// Views the string's bytes without copying, so the string must outlive the span.
std::span<const uint8_t> bytesOf(std::string_view s) {
  return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace

void buildPsp(Machine& m, uint16_t segment, const PspSetup& setup) {
  Memory& mem = m.memory();
  // Zeroing the whole PSP first leaves every field not written below as 0.
  mem.fill({segment, 0}, psp::kSize, 0);
  mem.write({segment, 0}, kInt20);
  mem.write16({segment, psp::kTopOfMemory}, setup.top);
  // Dos::terminate compares the saved address with this one to tell a normal return to exec from a
  // redirected end.
  mem.writeFar({segment, psp::kTerminateAddress}, {kDosCodeSegment, kExecReturnOffset});
  mem.writeFar({segment, psp::kCtrlBreakAddress}, m.vector(irq::kCtrlC));
  mem.writeFar({segment, psp::kCriticalAddress}, m.vector(irq::kCriticalError));
  mem.write16({segment, psp::kParent}, setup.parent);
  mem.write({segment, psp::kHandleTable}, setup.handles);
  mem.write16({segment, psp::kEnvironment}, setup.environment);
  mem.write16({segment, psp::kHandleCount}, psp::kHandles);
  mem.writeFar({segment, psp::kHandleTablePtr}, {segment, psp::kHandleTable});
  mem.write({segment, kFarCallEntryOffset}, kFarCallEntry);
  // A 200-character tail is cut to 126: the count byte holds 126, the characters follow it, and
  // 0Dh lands at kCommandTail+127.
  const size_t tail_len = std::min(setup.tail.size(), kMaxTail);
  mem.write8({segment, psp::kCommandTail}, static_cast<uint8_t>(tail_len));
  mem.write({segment, psp::kCommandTail + 1}, bytesOf(setup.tail.substr(0, tail_len)));
  mem.write8({segment, static_cast<uint16_t>(psp::kCommandTail + 1 + tail_len)}, 0x0D);
}

void Dos::terminate(uint8_t code, bool resident, uint16_t keep_paragraphs) {
  Impl& I = *impl_;
  Memory& mem = m_.memory();
  const uint16_t psp = current_psp_;
  if (auto it = I.processes.find(psp); it != I.processes.end() && !resident) {
    // The handlers are moved out and the list cleared before they run, newest first.
    auto handlers = std::move(it->second->exit_handlers_);
    it->second->exit_handlers_.clear();
    for (auto h = handlers.rbegin(); h != handlers.rend(); ++h) (*h)();
  }
  I.processes.erase(psp);
  // These are the vectors buildPsp saved when the child started, or whatever the program stored
  // there since.
  const FarPtr target = mem.readFar({psp, psp::kTerminateAddress});
  m_.setVector(irq::kTerminateAddress, target);
  m_.setVector(irq::kCtrlC, mem.readFar({psp, psp::kCtrlBreakAddress}));
  m_.setVector(irq::kCriticalError, mem.readFar({psp, psp::kCriticalAddress}));
  const uint16_t parent = mem.read16({psp, psp::kParent});
  if (!resident) {
    closeAllHandles(I, mem, psp);
    I.arena.freeOwnedBy(psp);
  } else {
    // With std::max, a DX of 2 still keeps 6 paragraphs.
    I.arena.resize(psp, std::max(keep_paragraphs, kMinimumResident));
  }
  current_psp_ = parent;
  dta_ = {parent, psp::kCommandTail};
  // Exit code 5 gives 0305h when resident and 0005h otherwise. 4Dh reads the value once and then
  // clears it.
  I.last_return = static_cast<uint16_t>(code | (resident ? kReturnResident << 8 : 0));
  // If the saved address is still the one buildPsp wrote, control returns to exec's loop. Any
  // other address becomes a FarJump there.
  if (target == FarPtr{kDosCodeSegment, kExecReturnOffset}) throw ProgramTerminated{code, resident};
  throw FarJump{target};
}

ExitStatus Dos::exec(const Program& program, std::string_view tail) {
  Impl& I = *impl_;
  Memory& mem = m_.memory();
  const uint16_t parent = current_psp_;
  const FarPtr parent_dta = dta_;
  const FarPtr parent_stack = m_.stackPointer();
  // The memory order is PSP, code paragraphs, image, then transfer area. For example, a 301-byte
  // image rounds up to 19 paragraphs.
  const uint32_t image_paras = (program.image_bytes + 15) / 16;
  const uint32_t transfer_paras = Process::kTransferBytes / 16;
  const uint32_t total = psp::kSize / 16 + Process::kCodeParagraphs + transfer_paras + image_paras;
  // A count above FFFFh cannot fit the 16-bit paragraph count that allocate takes.
  if (total > 0xFFFF) return {0, false, dos_error::kInsufficientMemory};
  const auto env = I.arena.allocate(kEnvironmentParagraphs, 0);
  if (!env) return {0, false, dos_error::kInsufficientMemory};
  const auto psp_seg = I.arena.allocate(static_cast<uint16_t>(total), 0);
  if (!psp_seg) {
    // The environment was taken first, so it is given back when the process block cannot be had.
    I.arena.free(*env);
    return {0, false, dos_error::kInsufficientMemory};
  }
  const uint16_t psp = *psp_seg;
  // Both blocks are owned by the new PSP, so freeOwnedBy(psp) in terminate releases both.
  I.arena.setOwner(psp, psp);
  I.arena.setOwner(*env, psp);

  // The variables each end in 0, a second 0 ends the list, and then a word count of 1 precedes the
  // program's path.
  std::string environment =
      std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0';
  environment += std::string("\x01\x00", 2) + "C:\\" + program.name + ".EXE" + '\0';
  mem.fill({*env, 0}, kEnvironmentParagraphs * 16, 0);
  mem.write({*env, 0}, bytesOf(environment));
  buildPsp(m_, psp,
           {.parent = parent,
            .top = static_cast<uint16_t>(psp + total),
            .environment = *env,
            .handles = inheritHandles(I, mem, parent),
            .tail = tail});

  const uint16_t code_seg = static_cast<uint16_t>(psp + psp::kSize / 16);
  const uint16_t image_seg = static_cast<uint16_t>(code_seg + Process::kCodeParagraphs);
  const uint16_t transfer_seg = static_cast<uint16_t>(image_seg + image_paras);
  Process proc(m_, psp, code_seg, transfer_seg, image_seg, image_paras * 16);
  // proc lives on this stack frame, so its map entry is valid only while this call runs. terminate
  // and the catch-all both erase it.
  I.processes[psp] = &proc;
  current_psp_ = psp;
  dta_ = {psp, psp::kCommandTail};
  // SP starts 2 below the image's end, capped at 64 KB. A 300h-byte image gives SP=2FEh, and a 64
  // KB or larger image gives FFFEh.
  m_.setStackPointer(
      {image_seg, static_cast<uint16_t>(std::min<uint32_t>(image_paras * 16, 0x10000) - 2)});

  ExitStatus status;
  // next starts as main; after a FarJump, it is replaced by a far call to the target.
  std::function<void()> next = [&] {
    const int code = program.main(proc);
    terminate(static_cast<uint8_t>(code), false, 0);
  };
  for (;;) {
    try {
      next();
      break;
    } catch (const ProgramTerminated& t) {
      status.code = t.code;
      status.resident = t.resident;
      break;
    } catch (const FarJump& j) {
      const FarPtr target = j.target;
      next = [this, target] {
        Regs r;
        m_.callFar(target, r);
        // If the far code returns, the program ends with code 0.
        terminate(0, false, 0);
      };
    } catch (...) {
      // A fault or a shutdown: the program's memory and files go, then it goes on unwinding.
      I.processes.erase(psp);
      current_psp_ = parent;
      dta_ = parent_dta;
      m_.setStackPointer(parent_stack);
      throw;
    }
  }
  // terminate has already set current_psp_ back to the parent, so only the DTA and stack are
  // restored here.
  dta_ = parent_dta;
  m_.setStackPointer(parent_stack);
  m_.releaseRemovedCode();
  return status;
}

void keepProcess(Call& c) {
  c.dos.terminate(c.r.al(), true, c.r.dx);
}

void exec(Call& c) {
  Regs& r = c.r;
  Memory& mem = c.mem();
  if (r.al() != kLoadAndRun) return c.fail(dos_error::kInvalidFunction);
  const std::string name = splitPath(mem.readAsciiz(r.dsDx())).name;
  // Programs are looked up by the file name up to its first dot, without the folder.
  const Program* program = c.m.findProgram(name.substr(0, name.find('.')));
  if (!program) return c.fail(dos_error::kFileNotFound);
  // ES:BX points at the parameter block, whose far pointer at offset 2 leads to the count byte and
  // the tail.
  const FarPtr tail_at = mem.readFar(r.esBx() + kTailBlockTail);
  const uint8_t tail_len = static_cast<uint8_t>(std::min<size_t>(mem.read8(tail_at), kMaxTail));
  std::string tail(tail_len, '\0');
  for (uint8_t i = 0; i < tail_len; ++i)
    tail[i] = static_cast<char>(mem.read8(tail_at + static_cast<uint16_t>(1 + i)));
  const Program copy = *program;
  // The child runs outside DOS, as after a real EXEC.
  const FarPtr in_dos = c.dos.inDosFlag();
  const uint8_t saved_in_dos = mem.read8(in_dos);
  // The flag is cleared while the child runs and put back afterwards.
  mem.write8(in_dos, 0);
  const ExitStatus st = c.dos.exec(copy, tail);
  mem.write8(in_dos, saved_in_dos);
  if (st.dos_error) return c.fail(st.dos_error);
  c.ok(0);
}

void terminate(Call& c) {
  c.dos.terminate(c.r.al(), false, 0);
}

void returnCode(Call& c) {
  // std::exchange resets the value, so a second 4Dh returns 0.
  c.r.ax = std::exchange(c.state.last_return, 0);
  c.r.setCarry(false);
}

void setPsp(Call& c) {
  c.dos.setCurrentPsp(c.r.bx);
}

void getPsp(Call& c) {
  c.r.bx = c.dos.currentPsp();
}

void setDta(Call& c) {
  c.dos.setDta(c.r.dsDx());
}

void getDta(Call& c) {
  c.r.es = c.dos.dta().seg;
  c.r.bx = c.dos.dta().off;
}

}  // namespace pc
