/*
 * Models the keyboard controller and the keyboard BIOS together. Host presses and releases become
 * scan codes in a queue. The controller latches one code at a time into port 60h and raises IRQ 1,
 * and only the end of that interrupt lets the next code through. The default INT 9 handler reads
 * the port, keeps the shift and lock flags in the BIOS data area, translates make codes through a
 * US table and stores the word in the BIOS ring buffer. INT 16h reads, peeks and stores keys and
 * reports the flags, always using the buffer pointers as they stand in guest memory.
 */
#include "platform/devices/keyboard.h"

#include <array>

#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/core/ports.h"

namespace pc {
namespace {

// Entry points of the BIOS, at the addresses an IBM PC keeps them.
constexpr FarPtr kBiosKeyboard{kBiosCodeSegment, 0xE987};
constexpr FarPtr kBiosKeyboardService{kBiosCodeSegment, 0xE82E};

// Marks a combination that yields no buffer word; translate returns it and the interrupt handler
// then stores nothing.
constexpr uint16_t kNone = 0xFFFF;
constexpr uint8_t kGreyMarker = 0xE0;  // low byte of keys from the grey block

// Second shift flags byte (0040:0018) and keyboard status (0040:0096).
constexpr uint8_t kLeftCtrlHeld = 0x01;
constexpr uint8_t kLeftAltHeld = 0x02;
constexpr uint8_t kScrollHeld = 0x10;
constexpr uint8_t kNumHeld = 0x20;
constexpr uint8_t kCapsHeld = 0x40;
constexpr uint8_t kInsertHeld = 0x80;
constexpr uint8_t kLastWasE0 = 0x02;
constexpr uint8_t kRightCtrlHeld = 0x04;
constexpr uint8_t kRightAltHeld = 0x08;
constexpr uint8_t kExtendedFlagsFromFlags2 =
    kLeftCtrlHeld | kLeftAltHeld | kScrollHeld | kNumHeld | kCapsHeld;

// The word stored for a key alone, with Shift, with Ctrl and with Alt, or kNone where that
// combination gives nothing.
struct KeyCodes {
  uint16_t normal, shifted, ctrl, alt;
};

// The standard US keyboard as the BIOS translates it, by make code.
constexpr std::array<KeyCodes, 0x59> kKeyTable = [] {
  std::array<KeyCodes, 0x59> t{};
  for (auto& k : t) k = {kNone, kNone, kNone, kNone};
  auto key = [&](uint8_t s, uint16_t n, uint16_t sh, uint16_t c, uint16_t a) {
    t[s] = {n, sh, c, a};
  };
  // Joins a make code and a character into a buffer word: ch(0x1E, 'a') gives 0x1E61.
  auto ch = [](uint8_t s, uint8_t c) { return static_cast<uint16_t>(s << 8 | c); };
  key(0x01, 0x011B, 0x011B, 0x011B, 0x0100);
  const char* digits = "1234567890-=";
  const char* shifted_digits = "!@#$%^&*()_+";
  // The digit row starts at make code 0x02. Alt gives an empty low byte under a high byte counting
  // from 0x78, so the key at 0x02 gives 0x7800. Ctrl gives nothing except on the three keys
  // patched just below.
  for (int i = 0; i < 12; ++i) {
    uint8_t s = static_cast<uint8_t>(0x02 + i);
    key(s, ch(s, digits[i]), ch(s, shifted_digits[i]), kNone,
        static_cast<uint16_t>((0x78 + i) << 8));
  }
  t[0x03].ctrl = 0x0300;
  t[0x07].ctrl = 0x071E;
  t[0x0C].ctrl = 0x0C1F;
  key(0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00);
  key(0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500);
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const uint8_t starts[] = {0x10, 0x1E, 0x2C};
  // For the letter rows, the shifted column subtracts 0x20 and the Ctrl column 0x60 from the
  // lowercase character. The key at 0x1E therefore yields 0x1E61, 0x1E41, 0x1E01 and, with Alt,
  // 0x1E00.
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i]; ++i) {
      uint8_t s = static_cast<uint8_t>(starts[r] + i);
      char c = rows[r][i];
      key(s, ch(s, c), ch(s, c - 0x20), ch(s, c - 0x60), static_cast<uint16_t>(s << 8));
    }
  }
  key(0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00);
  key(0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00);
  key(0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00);
  key(0x27, 0x273B, 0x273A, kNone, 0x2700);
  key(0x28, 0x2827, 0x2822, kNone, 0x2800);
  key(0x29, 0x2960, 0x297E, kNone, 0x2900);
  key(0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00);
  key(0x33, 0x332C, 0x333C, kNone, 0x3300);
  key(0x34, 0x342E, 0x343E, kNone, 0x3400);
  key(0x35, 0x352F, 0x353F, kNone, 0x3500);
  key(0x37, 0x372A, 0x372A, 0x9600, 0x3700);
  key(0x39, 0x3920, 0x3920, 0x3920, 0x3920);
  // Ten function keys from make code 0x3B, each modifier column with its own run of high bytes:
  // the first key gives 0x3B00, 0x5400, 0x5E00 and 0x6800.
  for (int i = 0; i < 10; ++i) {
    uint8_t s = static_cast<uint8_t>(0x3B + i);
    key(s, static_cast<uint16_t>(s << 8), static_cast<uint16_t>((0x54 + i) << 8),
        static_cast<uint16_t>((0x5E + i) << 8), static_cast<uint16_t>((0x68 + i) << 8));
  }
  key(0x57, 0x8500, 0x8700, 0x8900, 0x8B00);
  key(0x58, 0x8600, 0x8800, 0x8A00, 0x8C00);
  // Keypad with Num Lock off; the digits come from the shifted column.
  key(0x47, 0x4700, 0x4737, 0x7700, kNone);
  key(0x48, 0x4800, 0x4838, 0x8D00, kNone);
  key(0x49, 0x4900, 0x4939, 0x8400, kNone);
  key(0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00);
  key(0x4B, 0x4B00, 0x4B34, 0x7300, kNone);
  key(0x4C, 0x4C00, 0x4C35, 0x8F00, kNone);
  key(0x4D, 0x4D00, 0x4D36, 0x7400, kNone);
  key(0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00);
  key(0x4F, 0x4F00, 0x4F31, 0x7500, kNone);
  key(0x50, 0x5000, 0x5032, 0x9100, kNone);
  key(0x51, 0x5100, 0x5133, 0x7600, kNone);
  key(0x52, 0x5200, 0x5230, 0x9200, kNone);
  key(0x53, 0x5300, 0x532E, 0x9300, kNone);
  return t;
}();

// Only the low byte is tested; translate uses this to confine Caps Lock to letters.
bool isLetter(uint16_t key) {
  uint8_t c = key & 0xFF;
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The keypad keys whose output follows Num Lock. The two make codes left out have the same
// character in both columns.
bool isKeypad(uint8_t make) {
  return make >= 0x47 && make <= 0x53 && make != 0x4A && make != 0x4E;
}

}  // namespace

// Hooks port 60h, the end-of-interrupt callback and the INT 9 and INT 16h handlers. It then sets
// head equal to tail, which is the empty buffer.
Keyboard::Keyboard(Memory& memory, PortBus& ports, Processor& cpu, Clock& clock, IrqLine irq)
    : memory_(memory), ports_(ports), cpu_(cpu), clock_(clock), irq_(irq) {
  ports.claim({port::kKeyboardData}, *this);
  irq_.onEndOfInterrupt([this] { acknowledge(); });
  cpu.installInterrupt(irq::kKeyboard, kBiosKeyboard, [this](Regs&) { biosKeyboardInterrupt(); });
  cpu.installInterrupt(irq::kKeyboardService, kBiosKeyboardService,
                       [this](Regs& r) { service(r); });
  Memory& mem = memory_;
  mem.write16(bda::at(bda::kKeyBufferHead), bda::kKeyBuffer);
  mem.write16(bda::at(bda::kKeyBufferTail), bda::kKeyBuffer);
  mem.write16(bda::at(bda::kKeyBufferStart), bda::kKeyBuffer);
  mem.write16(bda::at(bda::kKeyBufferLimit), bda::kKeyBufferEnd);
}

// Latches at once only when no earlier code still awaits its end of interrupt, so codes reach port
// 60h in order, one per interrupt.
void Keyboard::queue(uint8_t code) {
  pending_.push_back(code);
  if (!latched_) acknowledge();
}

// An extended key sends the E0 prefix first as a code of its own, with its own interrupt.
void Keyboard::press(uint8_t scan_code, bool extended) {
  if (extended) queue(scan::kExtendedPrefix);
  queue(scan_code & 0x7F);
}

void Keyboard::release(uint8_t scan_code, bool extended) {
  if (extended) queue(scan::kExtendedPrefix);
  queue(static_cast<uint8_t>(scan_code | scan::kRelease));
}

// Modifiers go down in table order and come up in reverse, so with Ctrl the port sees Ctrl make,
// key make, key break, Ctrl break.
void Keyboard::stroke(const Stroke& s) {
  struct Mod {
    uint8_t bit, code;
  };
  static constexpr Mod kMods[] = {{mod::kCtrl, scan::kCtrl},
                                  {mod::kAlt, scan::kAlt},
                                  {mod::kShift, scan::kLeftShift},
                                  {mod::kRightShift, scan::kRightShift}};
  for (const Mod& md : kMods)
    if (s.mods & md.bit) press(md.code);
  press(s.scan, s.extended);
  release(s.scan, s.extended);
  for (int i = 3; i >= 0; --i)
    if (s.mods & kMods[i].bit) release(kMods[i].code);
}

// Reading does not consume the code; the byte stays until acknowledge latches the next one.
uint8_t Keyboard::in(uint16_t) {
  return data_;
}

// The latch is cleared even when nothing is queued, so a later queue call latches its code
// immediately.
void Keyboard::acknowledge() {
  latched_ = false;
  if (pending_.empty()) return;
  data_ = pending_.front();
  pending_.pop_front();
  latched_ = true;
  irq_.raise();
}

bool Keyboard::hasKey() const {
  const Memory& mem = memory_;
  return mem.read16(bda::at(bda::kKeyBufferHead)) != mem.read16(bda::at(bda::kKeyBufferTail));
}

namespace {

// The BIOS buffer's size in bytes: a BIOS data area that names no buffer of its own has the one
// at 0040:001E.
int bufferBytes(const Memory& mem) {
  const int start = mem.read16(bda::at(bda::kKeyBufferStart));
  const int limit = mem.read16(bda::at(bda::kKeyBufferLimit));
  // A limit at or below start gives no usable range, so the default buffer's size stands in.
  return limit > start ? limit - start : bda::kKeyBufferEnd - bda::kKeyBuffer;
}

}  // namespace

int Keyboard::bufferedKeys() const {
  const int head = memory_.read16(bda::at(bda::kKeyBufferHead));
  const int tail = memory_.read16(bda::at(bda::kKeyBufferTail));
  const int size = bufferBytes(memory_);
  // Pointers are byte offsets at two bytes per key, and adding size first covers a wrapped tail.
  // With 32 bytes, head 30 and tail 4 past start gives (4 - 30 + 32) % 32 / 2 = 3 keys.
  return ((tail - head + size) % size) / 2;
}

int Keyboard::bufferCapacity() const {
  // One word always stays free so that full and empty differ: 32 bytes hold 15 keys.
  return bufferBytes(memory_) / 2 - 1;
}

bool Keyboard::store(uint16_t key) {
  Memory& mem = memory_;
  const uint16_t start = mem.read16(bda::at(bda::kKeyBufferStart));
  const uint16_t limit = mem.read16(bda::at(bda::kKeyBufferLimit));
  const uint16_t tail = mem.read16(bda::at(bda::kKeyBufferTail));
  // The tail wraps to start on reaching limit. If it would then meet head, neither the word nor
  // the tail is written.
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= limit) next = start;
  if (next == mem.read16(bda::at(bda::kKeyBufferHead))) return false;  // full: the key is lost
  mem.write16(bda::at(tail), key);
  mem.write16(bda::at(bda::kKeyBufferTail), next);
  return true;
}

// Alt outranks Ctrl, and Ctrl outranks Shift and the lock keys.
uint16_t Keyboard::translate(uint8_t make, bool extended, uint8_t flags) const {
  const bool alt = flags & shift::kAlt;
  const bool ctrl = flags & shift::kCtrl;
  const bool shifted = flags & (shift::kLeftShift | shift::kRightShift);
  // The E0 forms of the table's Enter and slash make codes get fixed words. Keypad navigation keys
  // take the normal or Ctrl high byte with the grey marker below it, and anything else gives
  // nothing. Alt instead gives the make code plus 0x50, so the key at 0x4B gives 0x9B00.
  if (extended) {
    if (make == 0x1C) return alt ? 0xA600 : ctrl ? 0xE00A : 0xE00D;
    if (make == 0x35) return alt ? 0xA400 : ctrl ? 0x9500 : 0xE02F;
    if (!isKeypad(make)) return kNone;
    if (alt) return static_cast<uint16_t>((make + 0x50) << 8);
    const KeyCodes& k = kKeyTable[make];
    return static_cast<uint16_t>(((ctrl ? k.ctrl : k.normal) & 0xFF00) | kGreyMarker);
  }
  if (make >= kKeyTable.size()) return kNone;
  const KeyCodes& k = kKeyTable[make];
  if (alt) return k.alt;
  if (ctrl) return k.ctrl;
  if (isKeypad(make)) {
    // Shift and Num Lock cancel out: either alone selects the digit column, and both give
    // navigation again.
    const bool digits = shifted != static_cast<bool>(flags & shift::kNumLock);
    return digits ? k.shifted : k.normal;
  }
  uint16_t key = shifted ? k.shifted : k.normal;
  // Shift with Caps Lock gives lowercase again.
  if (key != kNone && isLetter(key) && (flags & shift::kCapsLock)) {
    key = shifted ? k.normal : k.shifted;
  }
  return key;
}

void Keyboard::biosKeyboardInterrupt() {
  Memory& mem = memory_;
  // A key event breaks any run of identical shift-flag polls, so the next poll returns at once.
  last_polled_flags_.reset();
  const uint8_t code = ports_.in(port::kKeyboardData);
  uint8_t status3 = mem.read8(bda::at(bda::kKeyboardStatus3));
  auto finish = [&] { ports_.out(port::kPicCommand, port::kEndOfInterrupt); };
  // The prefix only flags the next code, which reads and clears that flag.
  if (code == scan::kExtendedPrefix) {
    mem.write8(bda::at(bda::kKeyboardStatus3), status3 | kLastWasE0);
    finish();
    return;
  }
  const bool extended = status3 & kLastWasE0;
  status3 &= static_cast<uint8_t>(~kLastWasE0);
  const bool released = code & scan::kRelease;
  const uint8_t make = code & 0x7F;
  uint8_t flags = mem.read8(bda::at(bda::kShiftFlags));
  uint8_t flags2 = mem.read8(bda::at(bda::kShiftFlags2));
  // hold sets a held bit on make and clears it on break. toggle flips a lock flag only on a make
  // that arrives while its held bit is clear, so repeats from a key kept down flip it once.
  auto hold = [&](uint8_t& byte, uint8_t bit) {
    byte = released ? static_cast<uint8_t>(byte & ~bit) : static_cast<uint8_t>(byte | bit);
  };
  auto toggle = [&](uint8_t held_bit, uint8_t flag_bit) {
    if (!released && !(flags2 & held_bit)) flags ^= flag_bit;
    hold(flags2, held_bit);
  };
  bool modifier = true;
  switch (make) {
    case scan::kCtrl:
      hold(extended ? status3 : flags2, extended ? kRightCtrlHeld : kLeftCtrlHeld);
      break;
    case scan::kAlt:
      hold(extended ? status3 : flags2, extended ? kRightAltHeld : kLeftAltHeld);
      break;
    case scan::kLeftShift:
      if (!extended) hold(flags, shift::kLeftShift);  // E0 2A is a fake shift
      break;
    case scan::kRightShift:
      if (!extended) hold(flags, shift::kRightShift);
      break;
    case scan::kCapsLock:
      toggle(kCapsHeld, shift::kCapsLock);
      break;
    case scan::kNumLock:
      toggle(kNumHeld, shift::kNumLock);
      break;
    case scan::kScrollLock:
      // With Ctrl held, this make code is a key rather than a lock and is handled after the flags
      // are written.
      if (flags & shift::kCtrl) {
        modifier = false;  // Ctrl-Break
        break;
      }
      toggle(kScrollHeld, shift::kScrollLock);
      break;
    default:
      modifier = false;
  }
  // Rebuilt from both sides, so releasing one Ctrl leaves the bit set while the other is still
  // down.
  const bool ctrl = (flags2 & kLeftCtrlHeld) || (status3 & kRightCtrlHeld);
  const bool alt = (flags2 & kLeftAltHeld) || (status3 & kRightAltHeld);
  flags = static_cast<uint8_t>((flags & ~(shift::kCtrl | shift::kAlt)) | (ctrl ? shift::kCtrl : 0) |
                               (alt ? shift::kAlt : 0));
  // The make still goes on below to be translated and stored.
  if (!modifier && make == scan::kIns && !alt && !ctrl) {
    toggle(kInsertHeld, shift::kInsert);
  }
  mem.write8(bda::at(bda::kShiftFlags), flags);
  mem.write8(bda::at(bda::kShiftFlags2), flags2);
  mem.write8(bda::at(bda::kKeyboardStatus3), status3);
  // Modifier keys and every break code stop here, after the flags are written.
  if (modifier || released) {
    finish();
    return;
  }
  if (make == scan::kScrollLock) {  // Ctrl-Break: empty the buffer, store 0000h, INT 1Bh
    // Setting head to tail drops every buffered key before the zero word goes in. End of interrupt
    // is sent before INT 1Bh.
    mem.write16(bda::at(bda::kKeyBufferHead), mem.read16(bda::at(bda::kKeyBufferTail)));
    store(0x0000);
    finish();
    Regs r;
    cpu_.interrupt(irq::kCtrlBreak, r);
    return;
  }
  const uint16_t key = translate(make, extended, flags);
  if (key != kNone) store(key);
  finish();
}

// Only a second consecutive poll finding the same flags waits, with interrupts on, so queued codes
// can be delivered meanwhile.
void Keyboard::waitIfPolledUnchanged() {
  const Memory& mem = memory_;
  const auto flags = [&] { return mem.read8(bda::at(bda::kShiftFlags)); };
  if (last_polled_flags_ == flags()) {
    cpu_.enableInterrupts();
    clock_.wait(Wait::kKeyPoll);
  }
  last_polled_flags_ = flags();
}

void Keyboard::service(Regs& r) {
  Memory& mem = memory_;
  auto head = [&] { return mem.read16(bda::at(bda::kKeyBufferHead)); };
  auto cooked = [&](uint16_t key, bool extended_call) {
    // For the plain functions, a grey-marked word with a nonzero high byte loses its low byte:
    // 0x48E0 becomes 0x4800.
    if (!extended_call && (key & 0xFF) == kGreyMarker && (key >> 8) != 0) key &= 0xFF00;
    return key;
  };
  const uint8_t fn = r.ah();
  // Only back-to-back reads of the shift flags are a loop waiting for a modifier; a read
  // between key reads (is Shift held with this key?) goes on at once.
  if (fn != keyboard_fn::kShiftFlags && fn != keyboard_fn::kShiftFlagsExtended)
    last_polled_flags_.reset();
  switch (fn) {
    case keyboard_fn::kRead:
    case keyboard_fn::kReadExtended: {
      // Interrupts go on first because INT 9 must run to fill the buffer.
      cpu_.enableInterrupts();
      while (!hasKey()) clock_.wait(Wait::kKey);
      // The word is read before head moves past it, and head wraps as in store.
      const uint16_t at = head();
      uint16_t next = static_cast<uint16_t>(at + 2);
      if (next >= mem.read16(bda::at(bda::kKeyBufferLimit)))
        next = mem.read16(bda::at(bda::kKeyBufferStart));
      r.ax = cooked(mem.read16(bda::at(at)), fn == keyboard_fn::kReadExtended);
      mem.write16(bda::at(bda::kKeyBufferHead), next);
      break;
    }
    case keyboard_fn::kPeek:
    case keyboard_fn::kPeekExtended:
      cpu_.enableInterrupts();
      // Waits once for a pending key. The key is left in the buffer with ZF clear, or ZF is set
      // and AX left as it was.
      if (!hasKey()) {
        clock_.wait(Wait::kKeyPoll);
      }
      if (hasKey()) {
        r.ax = cooked(mem.read16(bda::at(head())), fn == keyboard_fn::kPeekExtended);
        r.setZero(false);
      } else {
        r.setZero(true);
      }
      break;
    case keyboard_fn::kShiftFlags:
      waitIfPolledUnchanged();
      r.setAl(mem.read8(bda::at(bda::kShiftFlags)));
      break;
    case keyboard_fn::kShiftFlagsExtended: {
      waitIfPolledUnchanged();
      // AH: left Ctrl and Alt and the lock keys held as in 0040:0018, right Ctrl and Alt
      // from 0040:0096 in bits 2 and 3.
      const uint8_t held = mem.read8(bda::at(bda::kShiftFlags2)) & kExtendedFlagsFromFlags2;
      const uint8_t right =
          mem.read8(bda::at(bda::kKeyboardStatus3)) & (kRightCtrlHeld | kRightAltHeld);
      r.setAl(mem.read8(bda::at(bda::kShiftFlags)));
      r.setAh(static_cast<uint8_t>(held | right));
      break;
    }
    case keyboard_fn::kStore:
      // AL is 0 when CX was stored and 1 when the buffer was full.
      r.setAl(store(r.cx) ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace pc
