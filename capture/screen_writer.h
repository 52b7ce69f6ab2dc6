// The screen writer: one capture of the visible text screen into the next free numbered file
// of the selected format, ending with the done or the failure signal. It runs inside the
// resident copy once DOS is safe to call, and never overwrites or truncates a file it did not
// create; a capture it cannot complete leaves no file that looks whole.
#pragma once
#include <cstdint>

namespace pc {
class DosCalls;
class Machine;
}  // namespace pc

namespace oxcatch {

class SettingsRecord;
class Tones;

// True when a file was written. On failure an interval capture falls back to the hot key.
// `has_create_new`: DOS 3 and later, which can create a file only if it does not exist yet.
// Headers and text go out through the scratch area of `dos`, a full area per write; the cells
// of the native and COM files straight from video memory.
bool writeScreenFile(pc::Machine& m, pc::DosCalls& dos, SettingsRecord& record, Tones& tones,
                     bool has_create_new);

}  // namespace oxcatch
