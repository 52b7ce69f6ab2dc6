/*
 * The INT 21h functions served, each as one constant row that binds an AH number to its handler,
 * the first DOS version offering it, whether it raises InDOS while it runs, what it names or works
 * on, and a trace name. dosFunctions hands out the rows in table order, and findDosFunction turns
 * an AH value into its row through a 256-entry index built on first use. The subject column lets
 * the record of calls and faults picked by file find the path or handle each call works on.
 */
#include "platform/dos/functions.h"

#include <array>

#include "platform/dos/allocation.h"
#include "platform/dos/character_io.h"
#include "platform/dos/error_calls.h"
#include "platform/dos/exec.h"
#include "platform/dos/find.h"
#include "platform/dos/folders.h"
#include "platform/dos/handles.h"
#include "platform/dos/system.h"

namespace pc {
namespace {

// Versions take the major * 100 + minor form of first_version, so kDos310 is DOS 3.10. kAll is 0,
// which puts no version floor on a row.
constexpr uint16_t kAll = 0, kDos300 = 300, kDos310 = 310, kDos330 = 330;
// The calls that leave InDOS alone: a resident program may make them while DOS is busy.
constexpr bool kInDos = true, kOutsideDos = false;
using enum Subject;

// Some numbers share one handler: ReadCharRaw and ReadChar both use readChar, GetPspOld and GetPsp
// both use getPsp, and Create and CreateNew both use createFile, which tells them apart by the
// function number of the call. Each number should appear in only one row, since the index keeps
// the last row it meets for a number.
constexpr DosFunction kFunctions[] = {
    {dos_fn::kReadCharEcho, readCharEcho, kAll, kInDos, kNothing, "ReadCharEcho"},
    {dos_fn::kDisplayChar, displayChar, kAll, kInDos, kNothing, "DisplayChar"},
    {dos_fn::kDirectConsole, directConsole, kAll, kInDos, kNothing, "DirectConsole"},
    {dos_fn::kReadCharRaw, readChar, kAll, kInDos, kNothing, "ReadCharRaw"},
    {dos_fn::kReadChar, readChar, kAll, kInDos, kNothing, "ReadChar"},
    {dos_fn::kDisplayString, displayString, kAll, kInDos, kNothing, "DisplayString"},
    {dos_fn::kBufferedInput, bufferedInput, kAll, kInDos, kNothing, "BufferedInput"},
    {dos_fn::kInputStatus, inputStatus, kAll, kInDos, kNothing, "InputStatus"},
    {dos_fn::kSelectDrive, selectDrive, kAll, kInDos, kNothing, "SelectDrive"},
    {dos_fn::kCurrentDrive, currentDrive, kAll, kInDos, kNothing, "CurrentDrive"},
    {dos_fn::kSetDta, setDta, kAll, kInDos, kNothing, "SetDta"},
    {dos_fn::kSetVector, setVector, kAll, kInDos, kNothing, "SetVector"},
    {dos_fn::kGetDta, getDta, kAll, kInDos, kNothing, "GetDta"},
    {dos_fn::kVersion, version, kAll, kInDos, kNothing, "Version"},
    {dos_fn::kKeepProcess, keepProcess, kAll, kInDos, kNothing, "KeepProcess"},
    {dos_fn::kCtrlBreak, ctrlBreak, kAll, kOutsideDos, kNothing, "CtrlBreak"},
    {dos_fn::kInDosAddress, inDosAddress, kAll, kInDos, kNothing, "InDosAddress"},
    {dos_fn::kGetVector, getVector, kAll, kInDos, kNothing, "GetVector"},
    {dos_fn::kMakeDir, makeFolder, kAll, kInDos, kNameAtDsDx, "MakeDir"},
    {dos_fn::kRemoveDir, removeFolder, kAll, kInDos, kNameAtDsDx, "RemoveDir"},
    {dos_fn::kChangeDir, changeFolder, kAll, kInDos, kNameAtDsDx, "ChangeDir"},
    {dos_fn::kCreate, createFile, kAll, kInDos, kNameAtDsDx, "Create"},
    {dos_fn::kOpen, openFile, kAll, kInDos, kNameAtDsDx, "Open"},
    {dos_fn::kClose, closeFile, kAll, kInDos, kHandleInBx, "Close"},
    {dos_fn::kRead, readFile, kAll, kInDos, kHandleInBx, "Read"},
    {dos_fn::kWrite, writeFile, kAll, kInDos, kHandleInBx, "Write"},
    {dos_fn::kDelete, deleteFile, kAll, kInDos, kNameAtDsDx, "Delete"},
    {dos_fn::kSeek, seekFile, kAll, kInDos, kHandleInBx, "Seek"},
    {dos_fn::kAttributes, fileAttributes, kAll, kInDos, kNameAtDsDx, "Attributes"},
    {dos_fn::kIoctl, ioctl, kAll, kInDos, kNothing, "Ioctl"},
    {dos_fn::kCurrentDir, currentFolder, kAll, kInDos, kNothing, "CurrentDir"},
    {dos_fn::kAllocate, allocateMemory, kAll, kInDos, kNothing, "Allocate"},
    {dos_fn::kFree, freeMemory, kAll, kInDos, kNothing, "Free"},
    {dos_fn::kResize, resizeMemory, kAll, kInDos, kNothing, "Resize"},
    {dos_fn::kExec, exec, kAll, kInDos, kNothing, "Exec"},
    {dos_fn::kTerminate, terminate, kAll, kInDos, kNothing, "Terminate"},
    {dos_fn::kReturnCode, returnCode, kAll, kInDos, kNothing, "ReturnCode"},
    {dos_fn::kFindFirst, findFirst, kAll, kInDos, kNameAtDsDx, "FindFirst"},
    {dos_fn::kFindNext, findNext, kAll, kInDos, kNothing, "FindNext"},
    {dos_fn::kSetPsp, setPsp, kAll, kOutsideDos, kNothing, "SetPsp"},
    {dos_fn::kGetPspOld, getPsp, kAll, kOutsideDos, kNothing, "GetPspOld"},
    {dos_fn::kRename, renameFile, kAll, kInDos, kNameAtDsDx, "Rename"},
    {dos_fn::kExtendedError, getExtendedError, kDos300, kInDos, kNothing, "ExtendedError"},
    {dos_fn::kCreateNew, createFile, kDos300, kInDos, kNameAtDsDx, "CreateNew"},
    {dos_fn::kServer, serverCall, kDos310, kInDos, kNothing, "Server"},
    {dos_fn::kTrueName, trueName, kDos300, kInDos, kNameAtDsSi, "TrueName"},
    {dos_fn::kGetPsp, getPsp, kDos300, kOutsideDos, kNothing, "GetPsp"},
    {dos_fn::kCommit, commitFile, kDos330, kInDos, kHandleInBx, "Commit"},
};

}  // namespace

std::span<const DosFunction> dosFunctions() {
  return kFunctions;
}

const DosFunction* findDosFunction(uint8_t number) {
  // A function-local static is initialised once, even with threads, so the index is built on the
  // first lookup and reused after that.
  static const std::array<const DosFunction*, 256> by_number = [] {
    // Value-initialised, so every number without a row stays nullptr.
    std::array<const DosFunction*, 256> table{};
    for (const DosFunction& f : kFunctions) table[f.number] = &f;
    return table;
  }();
  // An uint8_t can never index past the 256 entries, so no bounds check is needed.
  return by_number[number];
}

}  // namespace pc
