// FIGlet control files (.flc), as figlet's -C reads them: how the text's bytes become character
// codes (one byte each, UTF-8, or the two-byte HZ, Shift-JIS and DBCS forms), and stages of
// translations from code to code, like tr. Several files chain their stages in order.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oxbanner {

// A code as figlet keeps it: fonts may define negative codes, and translations may reach them.
using FigCode = long;

class FigControl {
 public:
  enum class Input { kBytes, kUtf8, kHz, kShiftJis, kDbcs };

  // Adds one control file's commands; a line it cannot take is refused with its number.
  bool add(std::string_view file, std::string& error);

  FigCode translate(FigCode code) const;

  // The text's character codes one by one, read as the input command says and translated.
  class Reader {
   public:
    Reader(const FigControl& control, std::string_view text) : control_(control), text_(text) {}
    bool next(FigCode& code);

   private:
    FigCode byteAt(size_t at) const;  // all ones past the end
    const FigControl& control_;
    std::string_view text_;
    size_t pos_ = 0;
    bool hz_wide_ = false;  // between HZ's ~{ and ~}
  };

 private:
  struct Rule {
    FigCode from, to, out;  // [from, to] becomes out onwards
  };
  using Stage = std::vector<Rule>;
  Input input_ = Input::kBytes;
  std::vector<Stage> stages_;
};

}  // namespace oxbanner
