// FIGlet control files (.flc), as figlet's -C reads them: how the text's bytes become character
// codes (ISO 2022, UTF-8, or the two-byte HZ, Shift-JIS and DBCS forms), and stages of
// translations from code to code, like tr. Several files chain their stages in order.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oxbanner {

// A code as figlet keeps it: fonts may define negative codes, and translations may reach them.
using FigCode = long;

// ISO 2022's four character sets G0-G3 and which of them each half of the bytes reads (33-126
// the left half, 160-255 the right). As set up, G0 is ASCII and G1 Latin-1's upper half, so
// text without escape sequences reads byte for byte.
struct Iso2022Sets {
  enum class Size : uint8_t { k94, k96, k94x94 };
  struct Set {
    Size size;
    long designator;  // the byte that names the set in escape sequences (0: none)
  };
  std::array<Set, 4> g = {{{Size::k94, 'B'}, {Size::k96, 'A'}, {Size::k94, 0}, {Size::k94, 0}}};
  int left = 0, right = 1;
};

class FigControl {
 public:
  enum class Input { kIso2022, kUtf8, kHz, kShiftJis, kDbcs };

  // Adds one control file's commands; a line it cannot take is refused with its number.
  bool add(std::string_view file, std::string& error);

  FigCode translate(FigCode code) const;

  // The text's character codes one by one, read as the input command says and translated.
  class Reader {
   public:
    Reader(const FigControl& control, std::string_view text)
        : control_(control), text_(text), iso_(control.iso_) {}
    bool next(FigCode& code);

   private:
    FigCode take();  // the next byte, whatever it is (-1 past the end)
    // What followed an ESC: a designation or a shift, taken; one the text's end cut off, dropped
    // with it; or something else, drawn as a character.
    enum class Escape { kTaken, kCutOff, kUnknown };
    Escape escape();
    const FigControl& control_;
    std::string_view text_;
    size_t pos_ = 0;
    bool hz_wide_ = false;  // between HZ's ~{ and ~}
    Iso2022Sets iso_;
    int single_shift_ = -1;  // the set the next character alone is read in
  };

 private:
  struct Rule {
    FigCode from, to, out;  // [from, to] becomes out onwards
  };
  using Stage = std::vector<Rule>;
  bool addIso2022(std::string_view command, std::string& why);
  Input input_ = Input::kIso2022;
  Iso2022Sets iso_;  // as g commands leave them
  std::vector<Stage> stages_;
};

}  // namespace oxbanner
