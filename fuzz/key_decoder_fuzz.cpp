// The terminal key decoder: whatever bytes a terminal sends, in whatever pieces they arrive.
// The input's first byte sets the context (bit 0: the terminal reports key releases, bits 1-4:
// the modifiers the Linux console reports held); the rest is the bytes received.
//
// Invariants:
// - a decode never uses more bytes than it was given, and once the escape time has passed it
//   uses them all, but for prefix keys still waiting for their keys, which a few more end;
// - bytes that arrive one at a time, decoded as they come and then once more after the escape
//   time, give the same keys as the same bytes arriving at once;
// - every key event names a key (a scan code below the release bit), and characters are not
//   printable ASCII, which arrives as strokes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/scripted_run.h"
#include "platform/core/keys.h"
#include "platform/terminal/key_decoder.h"

namespace {

using term::DecodeContext;
using term::KeyEvent;

constexpr uint8_t kModifierBits =
    pc::mod::kShift | pc::mod::kCtrl | pc::mod::kAlt | pc::mod::kRightShift;

// All the keys of `bytes`: decoded as they arrive, then once after the escape time. Returns
// what was left undecoded.
std::string DecodeStream(const std::vector<std::string>& pieces, DecodeContext context,
                         std::vector<KeyEvent>& events) {
  std::string pending;
  auto decode = [&](uint64_t quiet_ns) {
    context.quiet_ns = quiet_ns;
    term::Decoded d = term::decodeKeys(pending, context);
    FUZZ_CHECK(d.consumed <= pending.size());
    for (const KeyEvent& e : d.events) {
      FUZZ_CHECK(e.key.scan < pc::scan::kRelease);
      FUZZ_CHECK((e.key.mods & ~kModifierBits) == 0);
      if (e.kind == KeyEvent::Kind::kChar) FUZZ_CHECK(e.ch < 0x20 || e.ch > 0x7E);
      if (e.kind == KeyEvent::Kind::kStroke || e.kind == KeyEvent::Kind::kDown ||
          e.kind == KeyEvent::Kind::kUp) {
        FUZZ_CHECK(e.key.scan != 0);
      }
    }
    events.insert(events.end(), d.events.begin(), d.events.end());
    pending.erase(0, d.consumed);
    // As the host does: a paste still open goes on in the next read.
    context.in_paste = d.in_paste;
  };
  for (const std::string& piece : pieces) {
    pending += piece;
    decode(0);
  }
  decode(term::kEscapeTimeoutNs);
  return pending;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  DecodeContext context;
  context.kitty_events = data[0] & 1;
  context.console_mods = static_cast<uint8_t>((data[0] >> 1) & kModifierBits);
  const std::string bytes(fuzz::AsText(data + 1, size - 1));

  std::vector<KeyEvent> at_once;
  const std::string left = DecodeStream({bytes}, context, at_once);
  // Only prefix keys waiting for their keys may stay past the escape time: a few more keys
  // (one for each prefix nested in another's key) end them.
  if (!left.empty()) {
    context.quiet_ns = term::kEscapeTimeoutNs;
    std::string completed = left;
    bool ended = false;
    for (int keys = 0; keys < 8 && !ended; ++keys) {
      completed += 'a';
      ended = term::decodeKeys(completed, context).consumed == completed.size();
    }
    FUZZ_CHECK(ended);
  }

  std::vector<std::string> singly;
  for (char b : bytes) singly.emplace_back(1, b);
  std::vector<KeyEvent> one_by_one;
  FUZZ_CHECK(DecodeStream(singly, context, one_by_one) == left);
  FUZZ_CHECK(one_by_one == at_once);
  return 0;
}
