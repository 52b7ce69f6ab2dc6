// What reaches the emulator of a command's output. The terminal gets every byte; the emulator
// gets them less what its parser cannot take: libvterm 0.1.4 writes past its parameter array
// on a control sequence of over 16 parameters, and a sequence or string without an end would
// grow without bound. Strings (OSC, DCS, APC, PM, SOS) never change a cell and are dropped
// whole. The guard also follows concealed text (SGR 8 and 28), which libvterm does not keep,
// and hands REP (repeat the last character) to the emulator, which libvterm would loop on.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace oxcatch_run {

inline constexpr int kMaxParameters = 16;      // what libvterm's parser holds
inline constexpr int kMaxParameterDigits = 5;  // larger counts are dropped, not wrapped
inline constexpr size_t kMaxSequenceBytes = 128;

class FeedGuard {
 public:
  // Where the safe bytes go, in order with the changes of concealment between them.
  class Sink {
   public:
    // Text with its control characters, whole UTF-8 characters only.
    virtual void text(std::string_view bytes) = 0;
    // One whole escape or control sequence, its ESC first.
    virtual void sequence(std::string_view bytes) = 0;
    virtual void conceal(bool on) = 0;
    virtual void repeat(int count) = 0;  // REP, which never reaches libvterm

   protected:
    ~Sink() = default;
  };

  // Any split of the bytes into calls gives the same output.
  void feed(std::string_view bytes, Sink& sink);

 private:
  enum class State { kGround, kEscape, kEscapeIntermediate, kCsi, kString };
  void startEscape();
  void endSequence(char final_byte, Sink& sink);
  // A control byte in the middle of an escape sequence or string.
  void controlInSequence(char c, Sink& sink);

  // Text goes on as UTF-8 alone: libvterm 0.1.4 decodes bytes that are not UTF-8, and a
  // combining character, differently when they come in two writes. So a byte that starts no
  // character becomes U+FFFD here, and a character cut at the end of a feed (with hold_cut)
  // waits whole for the next.
  void writeText(std::string_view text, Sink& sink, bool hold_cut);
  void feedWhole(std::string_view bytes, Sink& sink);

  State state_ = State::kGround;
  std::string cut_;
  std::string pending_;  // the escape sequence held until it is known to be safe
  int separators_ = 0;
  int digits_ = 0;
  bool dropped_ = false;
  int concealed_ = 0;
};

}  // namespace oxcatch_run
