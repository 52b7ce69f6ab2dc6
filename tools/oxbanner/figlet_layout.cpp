#include "tools/oxbanner/figlet_layout.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>

#include "platform/core/cp437.h"

namespace oxbanner {

namespace {

constexpr char32_t kEnd = 0;  // rows behave as C strings: a 0 ends them
constexpr char32_t kSpace = U' ';
constexpr char32_t kDelete = 127;
constexpr char32_t kFirstNonAscii = 0x80;
constexpr long kMissingCode = 0;    // the character drawn for codes the font lacks
constexpr size_t kByteCodes = 256;  // figlet reads its text byte by byte
// figlet keeps at most this many typed characters on a line.
constexpr int kTypedPerColumn = 4;
constexpr int kTypedExtra = 100;
// What a drawing reserves for its text: columns for each typed character on each row, up to a
// limit.
constexpr size_t kReservedColumns = 8;
constexpr size_t kMaxReserved = 32u << 20;
// A drawing for a stream goes out in blocks of about this size: half a pipe's buffer, so the
// reader takes one block while the next is drawn.
constexpr size_t kStreamBlock = 32u << 10;

// A character of a drawn row, in UTF-8.
void AppendShown(std::string& out, char32_t c) {
  if (c < kFirstNonAscii) {
    out += static_cast<char>(c);
  } else {
    pc::cp437::appendUtf8(out, c);
  }
}

// Membership as figlet tests it, where the end of a string also counts as found.
bool IsBlankOrLineEnd(FigCode c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// figlet's -p, one character at a time: a line end becomes a space unless a blank, a tab or
// another line end comes next (`more` false: the text ends) or a kept line end came just before.
class ParagraphJoiner {
 public:
  FigCode pass(FigCode c, bool more, FigCode next) {
    if (c == '\n' && !after_line_end_ && !(more && IsBlankOrLineEnd(next))) c = ' ';
    after_line_end_ = c == '\n';
    return c;
  }

 private:
  bool after_line_end_ = false;
};

bool In(std::u32string_view set, char32_t c) {
  return c == kEnd || set.find(c) != std::u32string_view::npos;
}

size_t Length(std::u32string_view row) {
  const size_t end = row.find(kEnd);
  return end == std::u32string_view::npos ? row.size() : end;
}

char32_t At(std::u32string_view row, size_t i) {
  return i < row.size() ? row[i] : kEnd;
}

// A row of figlet's line: a C string, whose length ends at its first 0. A write past that 0
// stays hidden behind it until the row is appended to. The length is kept, not searched for,
// because every character added reads it.
class CRow {
 public:
  size_t length() const { return length_; }
  std::u32string_view text() const { return {cells_.data(), length_}; }
  char32_t at(size_t i) const { return At(cells_, i); }

  void put(size_t i, char32_t c) {
    if (i >= cells_.size()) cells_.resize(i + 1, kEnd);
    cells_[i] = c;
    if (c == kEnd) {
      length_ = std::min(length_, i);
    } else if (i == length_) {
      const size_t end = cells_.find(kEnd, i);
      length_ = end == std::u32string::npos ? cells_.size() : end;
    }
  }

  // Appends `tail` (already cut at its own end) at the row's end, as strcat does.
  void append(std::u32string_view tail) {
    cells_.resize(length_);
    cells_.append(tail);
    length_ = cells_.size();
  }

  void assign(std::u32string_view text) {
    cells_.assign(text);
    length_ = Length(cells_);
  }

  void clear() {
    cells_.clear();
    length_ = 0;
  }

 private:
  std::u32string cells_;
  size_t length_ = 0;
};

int EffectiveMode(const FigFont& font, FigLayout layout) {
  switch (layout) {
    case FigLayout::kFullWidth:
      return 0;
    case FigLayout::kKerning:
      return kFigKerning;
    case FigLayout::kSmushing:
      return kFigSmushing | font.fullLayout();
    case FigLayout::kFont:
      break;
  }
  return font.fullLayout();
}

// figlet's way: a line of characters grows until the next one does not fit, then breaks at
// the last space before the word that did not fit.
class FigletDrawing {
 public:
  // With a stream, the text goes out there in blocks as its rows are drawn, and run() returns
  // nothing.
  FigletDrawing(const FigFont& font, const FigOptions& options, std::ostream* stream = nullptr)
      : stream_(stream),
        font_(font),
        mode_(EffectiveMode(font, options.layout)),
        rtl_(options.direction == FigDirection::kFont
                 ? font.rightToLeft()
                 : options.direction == FigDirection::kRightToLeft),
        width_(options.width),
        limit_(options.width - 1),
        typed_limit_(options.width * kTypedPerColumn + kTypedExtra),
        justify_(options.justify == FigJustify::kFont
                     ? (rtl_ ? FigJustify::kRight : FigJustify::kLeft)
                     : options.justify),
        line_(static_cast<size_t>(font.height())),
        empty_(static_cast<size_t>(font.height())),
        shapes_(kByteCodes),
        control_(options.control),
        paragraphs_(options.paragraphs) {}

  std::string run(std::string_view text) {
    // After a break the spaces that caused it are dropped, and so is a line end right there.
    enum Word {
      kSkipSpaces = -1,
      kNone = 0,
      kInWord = 1,
      kSpaceAfterWord = 2,
      kWordAfterSpace = 3
    };
    int state = kNone;
    // Room for the usual picture at once: a growing text would be copied and its new pages
    // touched again at each step. Pages never written cost nothing.
    out_.reserve(stream_ != nullptr
                     ? kStreamBlock + kStreamBlock / 2
                     : std::min(kMaxReserved, text.size() * line_.size() * kReservedColumns + 1));
    const FigControl bytes;
    FigControl::Reader reader(control_ != nullptr ? *control_ : bytes, text);
    FigCode code = 0, next = 0;
    bool more = reader.next(next);
    ParagraphJoiner paragraphs;
    while (more) {
      code = next;
      more = reader.next(next);
      if (paragraphs_) code = paragraphs.pass(code, more, next);
      // A negative code (a translation may reach one) keeps its bits, clear of the specials.
      char32_t c = static_cast<char32_t>(code);
      if (c == U' ' || c == U'\t') {
        c = kSpace;
      } else if (c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f') {
        c = U'\n';
      }
      if ((c > 0 && c < U' ' && c != U'\n') || c == kDelete) continue;
      bool again = true;
      while (again) {
        again = false;
        if (state == kSkipSpaces) {
          if (c == kSpace) break;
          state = kNone;
          if (c == U'\n') break;
        }
        if (c == U'\n') {
          printLine();
          state = kNone;
        } else if (add(c)) {
          if (c != kSpace) {
            state = state >= kSpaceAfterWord ? kWordAfterSpace : kInWord;
          } else {
            state = state > kNone ? kSpaceAfterWord : kNone;
          }
        } else if (length_ == 0) {
          // A character wider than the whole line stands alone, cut at the width.
          for (size_t r = 0; r < glyph_->size(); ++r) {
            const size_t len = glyph_length_[r];
            size_t from = 0;
            if (rtl_ && width_ > 1 && len > static_cast<size_t>(limit_)) from = len - limit_;
            put(std::u32string_view((*glyph_)[r]).substr(from, len - from));
          }
          state = kSkipSpaces;
        } else if (c == kSpace) {
          state == kSpaceAfterWord ? split() : printLine();
          state = kSkipSpaces;
        } else {
          state >= kSpaceAfterWord ? split() : printLine();
          state = state == kWordAfterSpace ? kInWord : kNone;
          again = true;
        }
      }
    }
    if (length_ != 0) printLine();
    if (stream_ != nullptr) stream_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
    return stream_ != nullptr ? std::string() : std::move(out_);
  }

 private:
  // Makes the character of this code (a byte of the text, or what -C made of it) the one being
  // added.
  void select(char32_t code) {
    Shape& shape = code < kByteCodes ? shapes_[code] : far_shapes_[code];
    if (shape.glyph == nullptr) {
      const FigGlyph* g = font_.glyph(static_cast<int32_t>(code));
      if (g == nullptr) g = font_.glyph(kMissingCode);
      shape.glyph = g != nullptr ? g : &empty_;
      for (const std::u32string& row : *shape.glyph) shape.lengths.push_back(Length(row));
    }
    glyph_ = shape.glyph;
    glyph_length_ = shape.lengths.data();
    previous_width_ = width_of_glyph_;
    width_of_glyph_ = static_cast<int>(glyph_length_[0]);
  }

  char32_t smush(char32_t left, char32_t right) const {
    return FigSmush(left, right, mode_, font_.hardblank(),
                    previous_width_ < 2 || width_of_glyph_ < 2, rtl_);
  }

  // How many columns the character can move into the line.
  int overlap() const {
    if ((mode_ & (kFigSmushing | kFigKerning)) == 0) return 0;
    int best = width_of_glyph_;
    for (size_t r = 0; r < line_.size(); ++r) {
      const CRow& line = line_[r];
      const std::u32string& glyph = (*glyph_)[r];
      char32_t left, right;
      int amount;
      if (rtl_) {
        best = std::min(best, static_cast<int>(line.length()));
        int edge = static_cast<int>(glyph_length_[r]);
        left = At(glyph, edge);
        while (edge > 0 && (left == kEnd || left == kSpace)) left = At(glyph, --edge);
        int start = 0;
        right = line.at(0);
        while (right == kSpace) right = line.at(++start);
        amount = start + width_of_glyph_ - 1 - edge;
      } else {
        int edge = static_cast<int>(line.length());
        left = line.at(edge);
        while (edge > 0 && (left == kEnd || left == kSpace)) left = line.at(--edge);
        int start = 0;
        right = At(glyph, 0);
        while (right == kSpace) right = At(glyph, ++start);
        amount = start + length_ - 1 - edge;
      }
      if (left == kEnd || left == kSpace) {
        ++amount;
      } else if (right != kEnd && smush(left, right) != kEnd) {
        ++amount;
      }
      best = std::min(best, amount);
    }
    return best;
  }

  bool add(char32_t c) {
    select(c);
    const int amount = overlap();
    if (length_ + width_of_glyph_ - amount > limit_ ||
        static_cast<int>(typed_.size()) + 1 > typed_limit_) {
      return false;
    }
    if (c == kSpace && !typed_.empty() && typed_.back() != kSpace) keepWordEnd();
    for (size_t r = 0; r < line_.size(); ++r) {
      CRow& line = line_[r];
      const std::u32string& glyph = (*glyph_)[r];
      const size_t len = glyph_length_[r];
      if (rtl_) {
        // The character goes in front: it becomes the row, and the old row its tail.
        joined_.assign(std::u32string_view(glyph).substr(0, len));
        for (int k = 0; k < amount; ++k) {
          const size_t at = static_cast<size_t>(width_of_glyph_ - amount + k);
          joined_.put(at, smush(joined_.at(at), line.at(static_cast<size_t>(k))));
        }
        const size_t skip = std::min(static_cast<size_t>(amount), line.length());
        joined_.append(line.text().substr(skip));
        std::swap(line, joined_);
      } else {
        for (int k = 0; k < amount; ++k) {
          const size_t at = static_cast<size_t>(std::max(0, length_ - amount + k));
          line.put(at, smush(line.at(at), At(glyph, static_cast<size_t>(k))));
        }
        if (static_cast<size_t>(amount) < len) {
          line.append(std::u32string_view(glyph).substr(static_cast<size_t>(amount), len - amount));
        }
      }
    }
    length_ = static_cast<int>(line_.front().length());
    typed_ += c;
    return true;
  }

  void clear() {
    for (auto& row : line_) row.clear();
    length_ = 0;
    typed_.clear();
    word_end_.kept = false;
  }

  // The line as it stands after a word, kept when a space follows it: a break there puts it
  // out as it is instead of laying its characters out again.
  void keepWordEnd() {
    word_end_.rows = line_;
    word_end_.length = length_;
    word_end_.typed = typed_.size();
    word_end_.width = previous_width_;  // the word's last character, before the space
    word_end_.kept = true;
  }

  void put(std::u32string_view row) {
    size_t len = row.size();
    size_t pad = 0;
    if (width_ > 1) {
      len = std::min(len, static_cast<size_t>(limit_));
      const int room = width_ - static_cast<int>(len);
      if (justify_ == FigJustify::kRight) pad = static_cast<size_t>(std::max(0, room - 1));
      if (justify_ == FigJustify::kCenter) pad = static_cast<size_t>(std::max(0, room / 2));
    }
    out_.append(pad, ' ');
    const char32_t hardblank = font_.hardblank();
    for (size_t i = 0; i < len; ++i) AppendShown(out_, row[i] == hardblank ? kSpace : row[i]);
    out_ += '\n';
  }

  void printLine() {
    if (stream_ != nullptr && out_.size() >= kStreamBlock) {
      stream_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
      out_.clear();
    }
    for (const CRow& row : line_) put(row.text());
    clear();
  }

  // Breaks the line after its last word that is followed by a space: the words before go out,
  // the characters after that space start the next line.
  void split() {
    int i = static_cast<int>(typed_.size()) - 1;
    int last_space = i;
    bool found = false;
    for (; i >= 0; --i) {
      if (!found && typed_[static_cast<size_t>(i)] == kSpace) {
        found = true;
        last_space = i;
      }
      if (found && typed_[static_cast<size_t>(i)] != kSpace) break;
    }
    const std::u32string second = typed_.substr(static_cast<size_t>(last_space + 1));
    if (word_end_.kept && word_end_.typed == static_cast<size_t>(i + 1)) {
      // A line drawn from no more than the text is always the same: the kept line is the one
      // that laying out the words again would give.
      std::swap(line_, word_end_.rows);
      length_ = word_end_.length;
      typed_.resize(word_end_.typed);
      width_of_glyph_ = word_end_.width;
    } else {
      const std::u32string first = typed_.substr(0, static_cast<size_t>(i + 1));
      clear();
      for (char32_t c : first) add(c);
    }
    printLine();
    for (char32_t c : second) add(c);
  }

  std::ostream* const stream_;
  const FigFont& font_;
  const int mode_;
  const bool rtl_;
  const int width_;
  const int limit_;
  const int typed_limit_;
  const FigJustify justify_;
  std::vector<CRow> line_;
  CRow joined_;  // a right-to-left row being joined
  const FigGlyph empty_;
  // Each character as the text selects it, with its rows' lengths, found once.
  struct Shape {
    const FigGlyph* glyph = nullptr;
    std::vector<size_t> lengths;
  };
  std::vector<Shape> shapes_;             // by byte
  std::map<char32_t, Shape> far_shapes_;  // the codes beyond a byte
  const FigControl* control_;
  const bool paragraphs_;
  const size_t* glyph_length_ = nullptr;  // of the selected character's rows
  struct {
    std::vector<CRow> rows;
    int length = 0;
    size_t typed = 0;
    int width = 0;
    bool kept = false;
  } word_end_;
  int length_ = 0;
  std::u32string typed_;
  const FigGlyph* glyph_ = &empty_;
  int width_of_glyph_ = 0;
  int previous_width_ = 0;
  std::string out_;
};

// Characters a terminal shows two columns wide (East Asian wide and fullwidth forms).
bool IsWide(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF},
                                    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
                                    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F},
                                    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
  for (const Range& r : kWide) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

// The right half of a wide character in a row of cells.
constexpr char32_t kWideTail = 0xFFFFFFFF;

// toilet's way: each character is a rectangle as wide as its widest row; a character that
// would cross the width starts a new band of rows, and every row is padded to the widest.
class ToiletDrawing {
 public:
  ToiletDrawing(const FigFont& font, const FigOptions& options)
      : font_(font), mode_(EffectiveMode(font, options.layout)), width_(options.width) {}

  void line(std::u32string_view text, std::string& out) {
    rows_.clear();
    columns_ = 0;
    x_ = 0;
    top_ = 0;
    for (char32_t c : text) add(c);
    for (auto& row : rows_) {
      row.resize(static_cast<size_t>(columns_), kSpace);
      for (char32_t ch : row) {
        if (ch != kWideTail) AppendShown(out, ch == font_.hardblank() ? kSpace : ch);
      }
      out += '\n';
    }
  }

 private:
  void add(char32_t c) {
    const FigGlyph* found = font_.glyph(static_cast<int32_t>(c));
    if (found == nullptr) return;
    // The character in cells: a wide character takes two.
    FigGlyph glyph;
    for (const auto& row : *found) {
      std::u32string cells;
      for (char32_t ch : row) {
        cells += ch;
        if (IsWide(ch)) cells += kWideTail;
      }
      glyph.push_back(std::move(cells));
    }
    const int height = font_.height();
    int w = 0;
    for (const auto& row : glyph) w = std::max(w, static_cast<int>(row.size()));
    auto cell = [&](int gx, int gy) {
      const std::u32string& row = glyph[static_cast<size_t>(gy)];
      return gx < static_cast<int>(row.size()) ? row[static_cast<size_t>(gx)] : kSpace;
    };
    if (x_ > 0 && x_ + w > width_) {
      x_ = 0;
      top_ += height;
    }
    if (static_cast<int>(rows_.size()) < top_ + height) {
      rows_.resize(static_cast<size_t>(top_ + height));
    }
    auto canvas = [&](int x, int y) {
      const std::u32string& row = rows_[static_cast<size_t>(top_ + y)];
      return x >= 0 && x < static_cast<int>(row.size()) ? row[static_cast<size_t>(x)] : kSpace;
    };
    const bool smushing = (mode_ & kFigSmushing) != 0;
    int overlap = 0;
    if (mode_ & (kFigSmushing | kFigKerning)) {
      overlap = w;
      for (int y = 0; y < height; ++y) {
        int right = 0;
        while (right < overlap && cell(right, y) == kSpace) ++right;
        int left = 0;
        while (right + left < overlap && left < x_ && canvas(x_ - 1 - left, y) == kSpace) ++left;
        if (smushing && left < x_ && left + right < overlap) {
          const char32_t a = canvas(x_ - 1 - left, y);
          const char32_t b = cell(right, y);
          if (a != kSpace && b != kSpace &&
              FigSmush(a, b, mode_, font_.hardblank(), false, false) != kEnd) {
            ++left;
          }
        }
        overlap = std::min(overlap, left + right);
      }
    }
    columns_ = std::max(columns_, std::min(x_ + w - overlap, width_));
    for (int y = 0; y < height; ++y) {
      std::u32string& row = rows_[static_cast<size_t>(top_ + y)];
      for (int gx = 0; gx < w; ++gx) {
        const char32_t ch = cell(gx, y);
        const int x = x_ + gx - overlap;
        if (ch == kSpace || ch == kWideTail || x < 0 || x >= width_) continue;
        const char32_t at = x < static_cast<int>(row.size()) ? row[static_cast<size_t>(x)] : kSpace;
        put(row, x,
            at == kSpace || !smushing ? ch
                                      : FigSmush(at, ch, mode_, font_.hardblank(), false, false));
      }
    }
    x_ += w - overlap;
  }

  // Puts a character into a row of cells, keeping wide characters whole: one that does not fit
  // before the width becomes a blank, and a half left over by an overwrite too.
  void put(std::u32string& row, int x, char32_t ch) {
    const bool wide = IsWide(ch);
    if (wide && x + 1 >= width_) ch = kSpace;
    const size_t end = static_cast<size_t>(x + (wide && ch != kSpace ? 2 : 1));
    if (row.size() < end + 1) row.resize(end + 1, kSpace);
    const size_t at = static_cast<size_t>(x);
    if (row[at] == kWideTail && at > 0) row[at - 1] = kSpace;
    if (row[end - 1] != kWideTail && IsWide(row[end - 1]) && row[end] == kWideTail)
      row[end] = kSpace;
    row[at] = ch;
    if (end - at == 2) row[at + 1] = kWideTail;
  }

  const FigFont& font_;
  const int mode_;
  const int width_;
  std::vector<std::u32string> rows_;
  int columns_ = 0;
  int x_ = 0;
  int top_ = 0;
};

}  // namespace

char32_t FigSmush(char32_t left, char32_t right, int mode, char32_t hardblank, bool narrow,
                  bool right_to_left) {
  if (left == kSpace) return right;
  if (right == kSpace) return left;
  if (narrow) return kEnd;  // characters of one column never overlap
  if ((mode & kFigSmushing) == 0) return kEnd;
  if ((mode & kFigRuleBits) == 0) {
    // Universal smushing: visible characters win over hard blanks; otherwise the later one.
    if (left == hardblank) return right;
    if (right == hardblank) return left;
    return right_to_left ? left : right;
  }
  if ((mode & kFigHardblankRule) && left == hardblank && right == hardblank) return left;
  if (left == hardblank || right == hardblank) return kEnd;
  if ((mode & kFigEqualRule) && left == right) return left;
  if (mode & kFigLowlineRule) {
    if (left == U'_' && In(U"|/\\[]{}()<>", right)) return right;
    if (right == U'_' && In(U"|/\\[]{}()<>", left)) return left;
  }
  if (mode & kFigHierarchyRule) {
    // Classes | /\ [] {} () <>: of two different classes the later one wins.
    static constexpr std::u32string_view kClasses[] = {U"|", U"/\\", U"[]", U"{}", U"()"};
    static constexpr std::u32string_view kLater[] = {U"/\\[]{}()<>", U"[]{}()<>", U"{}()<>",
                                                     U"()<>", U"<>"};
    for (size_t k = 0; k < std::size(kClasses); ++k) {
      if (In(kClasses[k], left) && In(kLater[k], right)) return right;
      if (In(kClasses[k], right) && In(kLater[k], left)) return left;
    }
  }
  if (mode & kFigPairRule) {
    for (std::u32string_view pair : {U"[]", U"{}", U"()"}) {
      if ((left == pair[0] && right == pair[1]) || (left == pair[1] && right == pair[0])) {
        return U'|';
      }
    }
  }
  if (mode & kFigBigXRule) {
    if (left == U'/' && right == U'\\') return U'|';
    if (left == U'\\' && right == U'/') return U'Y';
    if (left == U'>' && right == U'<') return U'X';
  }
  return kEnd;
}

std::string DrawFiglet(const FigFont& font, std::string_view text, const FigOptions& options) {
  return FigletDrawing(font, options).run(text);
}

namespace {

std::string DrawToiletLines(const FigFont& font, std::string_view text, const FigOptions& options,
                            std::ostream* stream) {
  std::string out;
  ToiletDrawing drawing(font, options);
  std::u32string all = DecodeText(text);
  if (options.control != nullptr) {
    for (char32_t& c : all) c = static_cast<char32_t>(options.control->translate(c));
  }
  if (options.paragraphs) {
    ParagraphJoiner paragraphs;
    for (size_t i = 0; i < all.size(); ++i) {
      const bool more = i + 1 < all.size();
      all[i] = static_cast<char32_t>(paragraphs.pass(all[i], more, more ? all[i + 1] : 0));
    }
  }
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    std::u32string line = all.substr(start, end - start);
    std::erase(line, U'\r');
    drawing.line(line, out);
    if (stream != nullptr && (out.size() >= kStreamBlock || end == all.size())) {
      stream->write(out.data(), static_cast<std::streamsize>(out.size()));
      out.clear();
    }
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string DrawToilet(const FigFont& font, std::string_view text, const FigOptions& options) {
  return DrawToiletLines(font, text, options, nullptr);
}

std::string DrawFigText(const FigFont& font, std::string_view text, const FigOptions& options) {
  return font.toilet() ? DrawToilet(font, text, options) : DrawFiglet(font, text, options);
}

void DrawFigText(const FigFont& font, std::string_view text, const FigOptions& options,
                 std::ostream& out) {
  if (font.toilet()) {
    DrawToiletLines(font, text, options, &out);
  } else {
    FigletDrawing(font, options, &out).run(text);
  }
}

}  // namespace oxbanner
