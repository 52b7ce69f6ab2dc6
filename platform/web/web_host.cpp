#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/bios_data.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/speaker.h"
#include "platform/devices/timer.h"
#include "platform/devices/video.h"

// The page's side (page.js): each call below is one function of window.oxPage.
// clang-format off
EM_JS(void, oxPagePresent, (const uint16_t* cells, int columns, int rows, int cursor_column,
                            int cursor_row, int cursor_start, int cursor_end, int cursor_visible), {
  oxPage.present(HEAPU16.subarray(cells >> 1, (cells >> 1) + columns * rows), columns, rows,
                 cursor_column, cursor_row, cursor_start, cursor_end, cursor_visible);
});
// The next key event as "code down" ("ShiftRight 1"), or null: the caller frees it.
EM_JS(char*, oxPageTakeKey, (), {
  const k = oxPage.takeKey();
  return k === null ? 0 : allocateUTF8(k);
});
EM_JS(int, oxPageKeysWaiting, (), { return oxPage.keysWaiting(); });
// Gives the turn to the browser until a key arrives or `timeout_ms` pass (-1: only a key).
EM_JS(void, oxPageWait, (int timeout_ms), {
  return Asyncify.handleSleep(function(wake) { oxPage.waitForKey(timeout_ms, wake); });
});
EM_JS(void, oxPageTone, (int hz), { oxPage.tone(hz); });
EM_JS(void, oxPageBeep, (int hz, int ms), { oxPage.beep(hz, ms); });
EM_JS(void, oxPageFilesChanged, (), { oxPage.filesChanged(); });
// clang-format on

namespace web {
namespace {

constexpr uint64_t kNsPerMs = 1'000'000;
// If the program kept the machine busy longer than this, the clock jumps instead of
// delivering every tick it missed.
constexpr uint64_t kMaxCatchUpNs = 5'000'000'000;
constexpr uint16_t kCursorLineMask = 0x1F;
// Keys go into the BIOS buffer (15 keys) only while it has room; the rest wait in the page.
constexpr int kBufferedKeysAllowed = 8;
// The monochrome adapter's attributes in the colours that look the same.
constexpr uint8_t kBlink = 0x80, kBright = 0x08, kNormal = 0x07, kReverse = 0x70;

uint8_t monoToColour(uint8_t a) {
  switch (a & 0x77) {
    case 0x00:
      return 0x00;
    case kReverse:
      return static_cast<uint8_t>((a & kBlink) | kReverse | ((a & kBright) ? kBright : 0));
    default:
      return static_cast<uint8_t>((a & (kBlink | kBright)) | kNormal);
  }
}

// The keys of the main block that type a character: the PC key is the one that types it.
struct CharKey {
  const char* code;
  char ch;
};
constexpr CharKey kCharKeys[] = {
    {"Backquote", '`'},    {"Minus", '-'},      {"Equal", '='},      {"BracketLeft", '['},
    {"BracketRight", ']'}, {"Backslash", '\\'}, {"Semicolon", ';'},  {"Quote", '\''},
    {"Comma", ','},        {"Period", '.'},     {"Slash", '/'},      {"Space", ' '},
    {"Enter", '\r'},       {"Tab", '\t'},       {"Backspace", '\b'}, {"Escape", 0x1B},
};

struct NamedKey {
  const char* code;
  uint8_t scan;
  bool extended;
};
constexpr NamedKey kNamedKeys[] = {
    {"ShiftLeft", pc::scan::kLeftShift, false},
    {"ShiftRight", pc::scan::kRightShift, false},
    {"ControlLeft", pc::scan::kCtrl, false},
    {"ControlRight", pc::scan::kCtrl, true},
    {"AltLeft", pc::scan::kAlt, false},
    {"AltRight", pc::scan::kAlt, true},
    {"CapsLock", pc::scan::kCapsLock, false},
    {"NumLock", pc::scan::kNumLock, false},
    {"ScrollLock", pc::scan::kScrollLock, false},
    {"F11", pc::scan::kF11, false},
    {"F12", pc::scan::kF12, false},
    // The keypad: its digits share their codes with the grey keys, without E0h.
    {"Numpad7", pc::scan::kHome, false},
    {"Numpad8", pc::scan::kUp, false},
    {"Numpad9", pc::scan::kPgUp, false},
    {"NumpadSubtract", pc::scan::kKeypadMinus, false},
    {"Numpad4", pc::scan::kLeft, false},
    {"Numpad5", pc::scan::kKeypad5, false},
    {"Numpad6", pc::scan::kRight, false},
    {"NumpadAdd", pc::scan::kKeypadPlus, false},
    {"Numpad1", pc::scan::kEnd, false},
    {"Numpad2", pc::scan::kDown, false},
    {"Numpad3", pc::scan::kPgDn, false},
    {"Numpad0", pc::scan::kIns, false},
    {"NumpadDecimal", pc::scan::kDel, false},
    {"NumpadMultiply", pc::scan::kKeypadStar, false},
    {"NumpadDivide", pc::scan::kSlash, true},
    {"NumpadEnter", pc::scan::kEnter, true},
    // The grey keys.
    {"Home", pc::scan::kHome, true},
    {"ArrowUp", pc::scan::kUp, true},
    {"PageUp", pc::scan::kPgUp, true},
    {"ArrowLeft", pc::scan::kLeft, true},
    {"ArrowRight", pc::scan::kRight, true},
    {"End", pc::scan::kEnd, true},
    {"ArrowDown", pc::scan::kDown, true},
    {"PageDown", pc::scan::kPgDn, true},
    {"Insert", pc::scan::kIns, true},
    {"Delete", pc::scan::kDel, true},
};

bool isModifier(uint8_t scan) {
  return scan == pc::scan::kLeftShift || scan == pc::scan::kRightShift || scan == pc::scan::kCtrl ||
         scan == pc::scan::kAlt;
}

int bufferedKeys(pc::Machine& m) {
  return m.keyboard().bufferedKeys();
}

}  // namespace

std::optional<pc::Stroke> keyForCode(std::string_view code) {
  for (const NamedKey& k : kNamedKeys) {
    if (code == k.code) return pc::Stroke{k.scan, k.extended, 0};
  }
  char ch = 0;
  if (code.size() == 4 && code.starts_with("Key")) ch = static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.starts_with("Digit")) ch = code[5];
  for (const CharKey& k : kCharKeys) {
    if (code == k.code) ch = k.ch;
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    const int n = std::atoi(std::string(code.substr(1)).c_str());
    if (n >= 1 && n <= 10) return pc::Stroke{pc::scan::fKey(n), false, 0};
  }
  if (ch == 0) return std::nullopt;
  const auto stroke = pc::strokeForChar(static_cast<uint8_t>(ch));
  if (!stroke) return std::nullopt;
  return pc::Stroke{stroke->scan, false, 0};
}

void WebHost::begin(pc::Machine& m) {
  real_base_ms_ = emscripten_get_now();
  virtual_base_ = m.now();
}

uint64_t WebHost::virtualNow() const {
  const double real_ms = std::max(emscripten_get_now() - real_base_ms_, 0.0);
  return virtual_base_ + static_cast<uint64_t>(real_ms * kNsPerMs);
}

void WebHost::present(pc::Machine& m) {
  pc::Video& v = m.video();
  const int columns = std::clamp(v.columns(), 1, 132);
  const int rows = std::clamp(v.rows(), 1, 60);
  std::vector<uint16_t> cells(static_cast<size_t>(columns * rows));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      uint16_t cell = v.cell(c, r);
      if (v.monochrome())
        cell = static_cast<uint16_t>((cell & 0xFF) | (monoToColour(cell >> 8) << 8));
      cells[static_cast<size_t>(r * columns + c)] = cell;
    }
  }
  const uint16_t shape = v.cursorShape();
  oxPagePresent(cells.data(), columns, rows, v.cursorColumn(), v.cursorRow(),
                (shape >> 8) & kCursorLineMask, shape & kCursorLineMask, v.cursorVisible());
}

void WebHost::sound(pc::Machine& m) {
  const auto& tones = m.speaker().tones();
  if (tones.size() < tones_seen_) tones_seen_ = heard_sounding_ = 0;  // the record was cleared
  // Tones that began and ended while the program ran without waiting still sound, as blips; one
  // already heard while it sounded does not sound again.
  for (; tones_seen_ < tones.size(); ++tones_seen_) {
    const pc::Tone& t = tones[tones_seen_];
    if (t.end_ns == pc::Tone::kSounding) break;
    if (tones_seen_ + 1 != heard_sounding_)
      oxPageBeep(static_cast<int>(t.hz), static_cast<int>(t.durationMs()));
  }
  const bool sounding = m.speaker().sounding() && tones_seen_ < tones.size();
  if (sounding) heard_sounding_ = tones_seen_ + 1;
  const uint32_t hz = sounding ? tones[tones_seen_].hz : 0;
  if (hz != sounding_hz_) oxPageTone(static_cast<int>(hz));
  sounding_hz_ = hz;
}

// Feeds the page's key events into the keyboard controller, as scan codes. After a key that is
// not a shift key the program gets its turn first, so that it reads the key while the shift
// keys held with it are still down. Returns whether anything reached the PC.
bool WebHost::feedKeys(pc::Machine& m) {
  bool fed = false;
  while (bufferedKeys(m) < kBufferedKeysAllowed) {
    char* taken = oxPageTakeKey();
    if (!taken) break;
    const std::string event(taken);
    std::free(taken);
    const size_t space = event.find(' ');
    const bool down = event.substr(space + 1) == "1";
    const auto key = keyForCode(std::string_view(event).substr(0, space));
    if (!key) continue;
    if (down) {
      m.keyboard().press(key->scan, key->extended);
    } else {
      m.keyboard().release(key->scan, key->extended);
    }
    fed = true;
    if (down && !isModifier(key->scan)) break;
  }
  return fed;
}

void WebHost::idle(pc::Machine& m, pc::Wait why, uint64_t deadline_ns) {
  present(m);
  sound(m);
  if (feedKeys(m)) return;

  const uint64_t now = virtualNow();
  if (now > m.now() + kMaxCatchUpNs) {
    virtual_base_ = m.now();
    real_base_ms_ = emscripten_get_now();
  }
  const uint64_t mapped = virtualNow();
  const uint64_t target = why == pc::Wait::kDelay ? deadline_ns : m.timer().nextTickTime();
  int timeout_ms = 0;
  if (why == pc::Wait::kKey && !m.timerHooked()) {
    // Nothing runs on the tick: sleep until the page has a key; the clock catches up when the
    // machine wakes, before the key reaches it.
    timeout_ms = -1;
  } else if (target > mapped) {
    timeout_ms = static_cast<int>((target - mapped + kNsPerMs - 1) / kNsPerMs);
  }
  if (oxPageKeysWaiting()) timeout_ms = 0;
  oxPageWait(timeout_ms);
  const uint64_t reached = virtualNow();
  if (reached > m.now()) m.advanceTo(reached);
  feedKeys(m);
}

void WebHost::filesChanged() {
  oxPageFilesChanged();
}

}  // namespace web
