#include "tools/oxcatch_run/emulator.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "platform/core/cp437.h"
#include "tools/oxcatch_run/feed_guard.h"

namespace oxcatch_run {
namespace {

constexpr uint8_t kDefaultForeground = 7;
constexpr uint8_t kDefaultBackground = 0;
constexpr int kAnsiColours = 8;
constexpr int kTerminalColours = 16;

Colour colourOf(const VTermColor& c) {
  Colour out;
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.kind = Colour::Kind::kIndexed;
    out.index = c.indexed.idx;
  } else {
    out.kind = Colour::Kind::kDirect;
    out.rgb = Rgb{c.rgb.red, c.rgb.green, c.rgb.blue};
  }
  return out;
}

// ";38;5;N" and the like: `base` 30 for the text colour, 40 for the background.
void appendColour(std::string& out, const Colour& c, int base) {
  switch (c.kind) {
    case Colour::Kind::kDefault:
      break;
    case Colour::Kind::kIndexed:
      if (c.index < kAnsiColours) {
        out += ';' + std::to_string(base + c.index);
      } else if (c.index < kTerminalColours) {
        out += ';' + std::to_string(base + 60 + c.index - kAnsiColours);  // 90-97, 100-107
      } else {
        out += ';' + std::to_string(base + 8) + ";5;" + std::to_string(c.index);
      }
      break;
    case Colour::Kind::kDirect:
      out += ';' + std::to_string(base + 8) + ";2;" + std::to_string(c.rgb.r) + ';' +
             std::to_string(c.rgb.g) + ';' + std::to_string(c.rgb.b);
      break;
  }
}

// The SGR sequence that sets a cell's pen from nothing.
std::string penSequence(const EmulatedCell& c) {
  std::string out = "\x1b[0";
  if (c.bold) out += ";1";
  if (c.blink) out += ";5";
  if (c.reverse) out += ";7";
  if (c.concealed) out += ";8";
  appendColour(out, c.foreground, 30);
  appendColour(out, c.background, 40);
  return out + 'm';
}

bool samePen(const EmulatedCell& a, const EmulatedCell& b) {
  const auto key = [](const EmulatedCell& c) {
    return std::tuple(c.bold, c.blink, c.reverse, c.concealed, c.foreground.kind,
                      c.foreground.index, c.foreground.rgb.r, c.foreground.rgb.g,
                      c.foreground.rgb.b, c.background.kind, c.background.index, c.background.rgb.r,
                      c.background.rgb.g, c.background.rgb.b);
  };
  return key(a) == key(b);
}

}  // namespace

// The bytes of the character at `at` when it is one that takes one column and never joins
// another (printable ASCII, U+00A0-U+02FF, the arrows U+2190-U+21FF, the box and block
// characters and shapes U+2500-U+25FC), with the character in `c`; 0 for any other.
bool printableAscii(char c) {
  return static_cast<unsigned char>(c - ' ') < 0x7F - ' ';
}

size_t narrowCharacter(std::string_view bytes, size_t at, char32_t& c) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const size_t left = bytes.size() - at;
  const unsigned char lead = byte(0);
  if (lead >= 0x20 && lead < 0x7F) {
    c = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xCB && left >= 2 && (byte(1) & 0xC0) == 0x80) {
    c = (char32_t(lead & 0x1F) << 6) | (byte(1) & 0x3F);
    return c >= 0xA0 ? 2 : 0;
  }
  if (lead == 0xE2 && left >= 3 && (byte(1) & 0xC0) == 0x80 && (byte(2) & 0xC0) == 0x80) {
    c = 0x2000 | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2500 && c <= 0x25FC) ? 3 : 0;
  }
  return 0;
}

// What libvterm's state would do with plain ASCII text, followed through the sequences that
// change it (as libvterm 0.1.4 reads them): text goes straight onto the rows only while none of
// these would change where or how it is drawn.
class TextModes {
 public:
  bool plain() const {
    return !origin_ && !insert_ && !margins_ && !single_shift_ && shown() != Set::kOther;
  }
  // Whether ASCII shows in the ASCII set designated as such, which libvterm decodes apart from
  // the characters after it (its UTF-8 default takes them in one go): a combining character
  // after the run must then come in the write of the letter it joins, so no run goes past it.
  bool asciiApart() const { return shown() == Set::kAscii; }
  // In origin mode libvterm 0.1.4 puts the cursor back inside the scrolling region after any
  // control sequence, SGR too: nothing goes past libvterm then.
  bool origin() const { return origin_; }
  void control(char c) {
    if (c == kShiftOut) shifted_in_ = 1;
    if (c == kShiftIn) shifted_in_ = 0;
  }
  void sequence(std::string_view s) {
    if (s.size() == 2) {
      switch (s[1]) {
        case 'c':  // a full reset
          *this = TextModes{};
          break;
        case 'N':  // SS2, SS3: the next character only, which is rare enough to leave to libvterm
        case 'O':
          single_shift_ = true;
          break;
        case 'n':  // LS2, LS3
          shifted_in_ = 2;
          break;
        case 'o':
          shifted_in_ = 3;
          break;
        default:
          break;
      }
    } else if (s.size() == 3 && kDesignations.find(s[1]) != std::string_view::npos) {
      sets_[static_cast<size_t>(s[1] - kDesignations[0])] =
          s[2] == kAsciiSet ? Set::kAscii : Set::kOther;
    } else if (s.size() > 2 && s[1] == '[' && (s.back() == 'h' || s.back() == 'l')) {
      mode(s.substr(2, s.size() - 3), s.back() == 'h');
    }
  }

 private:
  static constexpr char kShiftOut = 0x0E;
  static constexpr char kShiftIn = 0x0F;
  static constexpr std::string_view kDesignations = "()*+";  // G0-G3
  static constexpr char kAsciiSet = 'B';
  static constexpr long kInsertMode = 4;
  static constexpr long kLeftRightMarginMode = 69;
  static constexpr long kOriginMode = 6;

  // SM and RM (and DECSET, DECRST) take their first parameter alone.
  void mode(std::string_view body, bool on) {
    size_t i = 0;
    while (i < body.size() && body[i] >= '<' && body[i] <= '?') ++i;
    const std::string_view leader = body.substr(0, i);
    long first = -1;
    for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
      first = std::max(first, 0L) * 10 + (body[i] - '0');
    }
    while (i < body.size() &&
           (body[i] == ';' || body[i] == ':' || (body[i] >= '0' && body[i] <= '9')))
      ++i;
    if (i != body.size()) return;  // intermediates, or a sequence libvterm drops
    if (leader.empty() && first == kInsertMode) insert_ = on;
    if (leader == "?" && first == kLeftRightMarginMode) margins_ = on;
    if (leader == "?" && first == kOriginMode) origin_ = on;
  }

  bool origin_ = false;
  bool insert_ = false;
  bool margins_ = false;  // left and right margins keep the cursor inside them
  bool single_shift_ = false;
  int shifted_in_ = 0;
  enum class Set : uint8_t { kUtf8, kAscii, kOther };
  Set shown() const { return sets_[static_cast<size_t>(shifted_in_)]; }
  std::array<Set, 4> sets_{};
};

struct Emulator::VTermHolder final : FeedGuard::Sink {
  VTerm* vt = nullptr;
  VTermState* state = nullptr;
  FeedGuard guard;
  TextModes modes;
  Emulator* owner = nullptr;

  void write(std::string_view bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

  void text(std::string_view bytes) override {
    if (owner->shortcuts_ == Shortcuts::kOff) return write(bytes);
    size_t written = 0;
    size_t i = 0;
    char32_t c = 0;
    while (i < bytes.size()) {
      size_t end = i;
      int count = 0;
      for (;;) {
        const size_t ascii = end;
        while (end < bytes.size() && printableAscii(bytes[end])) ++end;
        count += static_cast<int>(end - ascii);
        const size_t n = end < bytes.size() ? narrowCharacter(bytes, end, c) : 0;
        if (n == 0) break;
        end += n;
        ++count;
      }
      if (count == 0) {
        modes.control(bytes[i++]);
        continue;
      }
      const bool more_after = end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80;
      if (count > kShortestDirectRun && modes.plain() && !(more_after && modes.asciiApart())) {
        // What the run does not draw goes to libvterm with the text after it, in one write
        // as without the run: libvterm joins a combining character at the screen's edge to the
        // character before it only within one write.
        write(bytes.substr(written, i - written));
        written = i + owner->drawText(bytes.substr(i, end - i), count);
      }
      i = end;
    }
    write(bytes.substr(written));
  }
  void sequence(std::string_view bytes) override {
    if (owner->shortcuts_ == Shortcuts::kOn && bytes.size() > 2 && bytes[1] == '[') {
      if (bytes.back() == 'm' && !modes.origin() &&
          owner->setPen(bytes.substr(2, bytes.size() - 3))) {
        return;
      }
      // libvterm saves its pen with the cursor, and an SGR it reads announces colours it
      // leaves as they are: its pen must be ours first.
      if (bytes.back() == 'm' || bytes.back() == 's' || (bytes[2] == '?' && bytes.back() == 'h')) {
        owner->syncPen();
      }
    } else if (owner->shortcuts_ == Shortcuts::kOn && bytes ==
                                                          "\x1b"
                                                          "7") {
      owner->syncPen();
    }
    modes.sequence(bytes);
    write(bytes);
    // libvterm 0.1.4 keeps a saved cursor where it was when the screen shrinks, and restores it
    // there, outside the screen: it comes back to the last row and column, as in xterm.
    VTermPos at{};
    vterm_state_get_cursorpos(state, &at);
    if (at.row >= owner->rows_) write("\x1b[" + std::to_string(at.row - owner->rows_ + 1) + "A");
    if (at.col >= owner->columns_) {
      write("\x1b[" + std::to_string(at.col - owner->columns_ + 1) + "D");
    }
  }
  void conceal(bool on) override { owner->pen_.concealed = on; }
  void repeat(int count) override {
    std::string glyph;
    for (char32_t c : owner->last_glyph_) {
      if (c == 0) break;
      pc::cp437::appendUtf8(glyph, c);
    }
    if (glyph.empty()) return;
    std::string text;
    for (int i = 0; i < std::min(count, owner->columns_); ++i) text += glyph;
    write(text);
  }

 private:
  // Below this many characters a run costs libvterm less than the cursor's move after it.
  static constexpr int kShortestDirectRun = 4;
};

struct Emulator::Glue {
  static Emulator& of(void* user) { return *static_cast<Emulator*>(user); }

  static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    Emulator& e = of(user);
    if (pos.row < 0 || pos.row >= e.rows_ || pos.col < 0 || pos.col >= e.columns_) return 1;
    // The character REP repeats: one that takes room, with its combining characters.
    e.last_glyph_.fill(0);
    if (info->width > 0) {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && info->chars[i]; ++i) {
        e.last_glyph_[static_cast<size_t>(i)] = info->chars[i];
      }
    }
    EmulatedCell* row = e.rowCells(pos.row);
    e.draw(row[pos.col], info->chars[0], info->chars[0] ? info->chars[1] : 0);
    for (int i = 1; i < info->width && pos.col + i < e.columns_; ++i) {
      e.draw(row[pos.col + i], kWideRight, 0);
    }
    // A character that reaches the last column may leave a wrap due at the cursor.
    e.wrap_due_ = pos.col + std::max(info->width, 1) >= e.columns_;
    e.wrap_row_ = pos.row;
    e.wrap_column_ = pos.col;
    return 1;
  }
  static int movecursor(VTermPos pos, VTermPos, int, void* user) {
    Emulator& e = of(user);
    e.cursor_row_ = pos.row;
    e.cursor_column_ = pos.col;
    // A move away from the last character drawn ends any wrap due.
    if (pos.row != e.wrap_row_ || pos.col != e.wrap_column_) e.wrap_due_ = false;
    return 1;
  }
  static int scrollrect(VTermRect rect, int downward, int rightward, void* user) {
    Emulator& e = of(user);
    // Whole rows turn in the row table; anything narrower libvterm moves cell by cell.
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != e.columns_) return 0;
    e.scroll(std::max(rect.start_row, 0), std::min(rect.end_row, e.rows_), downward);
    return 1;
  }
  static int moverect(VTermRect dest, VTermRect src, void* user) {
    Emulator& e = of(user);
    const int height = src.end_row - src.start_row;
    const int width = src.end_col - src.start_col;
    if (height <= 0 || width <= 0) return 1;
    std::vector<EmulatedCell> line(static_cast<size_t>(width));
    const bool upward = dest.start_row <= src.start_row;
    for (int i = 0; i < height; ++i) {
      const int r = upward ? i : height - 1 - i;
      const int from = src.start_row + r;
      const int to = dest.start_row + r;
      if (from < 0 || from >= e.rows_ || to < 0 || to >= e.rows_) continue;
      if (src.start_col < 0 || src.end_col > e.columns_ || dest.start_col < 0 ||
          dest.start_col + width > e.columns_) {
        continue;
      }
      const EmulatedCell* s = e.rowCells(from) + src.start_col;
      std::copy(s, s + width, line.begin());
      std::copy(line.begin(), line.end(), e.rowCells(to) + dest.start_col);
    }
    return 1;
  }
  static int erase(VTermRect rect, int, void* user) {
    Emulator& e = of(user);
    for (int r = std::max(rect.start_row, 0); r < std::min(rect.end_row, e.rows_); ++r) {
      e.blank(r, std::max(rect.start_col, 0), std::min(rect.end_col, e.columns_));
    }
    return 1;
  }
  static int initpen(void* user) {
    Emulator& e = of(user);
    const bool concealed = e.pen_.concealed;  // the guard keeps that one
    e.pen_ = EmulatedCell{};
    e.pen_.concealed = concealed;
    return 1;
  }
  static int setpenattr(VTermAttr attr, VTermValue* val, void* user) {
    EmulatedCell& pen = of(user).pen_;
    switch (attr) {
      case VTERM_ATTR_BOLD:
        pen.bold = val->boolean;
        break;
      case VTERM_ATTR_BLINK:
        pen.blink = val->boolean;
        break;
      case VTERM_ATTR_REVERSE:
        pen.reverse = val->boolean;
        break;
      case VTERM_ATTR_FOREGROUND:
        pen.foreground = colourOf(val->color);
        break;
      case VTERM_ATTR_BACKGROUND:
        pen.background = colourOf(val->color);
        break;
      default:
        break;
    }
    return 1;
  }
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    Emulator& e = of(user);
    if (prop == VTERM_PROP_ALTSCREEN) e.active_ = val->boolean ? 1 : 0;
    if (prop == VTERM_PROP_REVERSE) e.reverse_screen_ = val->boolean;
    return 1;
  }
  static int resize(int rows, int columns, VTermPos* delta, void* user) {
    Emulator& e = of(user);
    // A screen that loses rows below the cursor keeps the rows around the cursor, as
    // terminals do.
    const int shift = e.cursor_row_ >= rows ? e.cursor_row_ - rows + 1 : 0;
    for (Buffer& b : e.buffers_) {
      Buffer next;
      next.cells.resize(size_t(rows) * columns);
      next.row_of.resize(static_cast<size_t>(rows));
      for (int r = 0; r < rows; ++r) {
        next.row_of[static_cast<size_t>(r)] = r;
        if (r + shift >= e.rows_) continue;
        const EmulatedCell* from =
            b.cells.data() + size_t(b.row_of[static_cast<size_t>(r + shift)]) * e.columns_;
        std::copy(from, from + std::min(columns, e.columns_),
                  next.cells.data() + size_t(r) * columns);
      }
      b = std::move(next);
    }
    e.rows_ = rows;
    e.columns_ = columns;
    delta->row -= shift;
    // libvterm may keep a wrap due wherever the cursor lands: unknown until it draws again.
    e.wrap_due_ = true;
    e.wrap_row_ = -1;
    e.wrap_column_ = -1;
    return 1;
  }
};

namespace {
const VTermStateCallbacks kCallbacks = {&Emulator::Glue::putglyph,
                                        &Emulator::Glue::movecursor,
                                        &Emulator::Glue::scrollrect,
                                        &Emulator::Glue::moverect,
                                        &Emulator::Glue::erase,
                                        &Emulator::Glue::initpen,
                                        &Emulator::Glue::setpenattr,
                                        &Emulator::Glue::settermprop,
                                        nullptr,
                                        &Emulator::Glue::resize,
                                        nullptr};
}  // namespace

Emulator::Emulator(int rows, int columns, Shortcuts shortcuts)
    : vterm_(std::make_unique<VTermHolder>()),
      rows_(rows),
      columns_(columns),
      shortcuts_(shortcuts) {
  for (Buffer& b : buffers_) {
    b.cells.resize(size_t(rows) * columns);
    b.row_of.resize(static_cast<size_t>(rows));
    reset(b);
  }
  vterm_->owner = this;
  vterm_->vt = vterm_new(rows, columns);
  vterm_set_utf8(vterm_->vt, 1);
  // Answers to the command's queries come from the user's terminal, which sees the same
  // output; the emulator's own answers are dropped.
  vterm_output_set_callback(
      vterm_->vt, [](const char*, size_t, void*) {}, nullptr);
  vterm_->state = vterm_obtain_state(vterm_->vt);
  vterm_state_set_callbacks(vterm_->state, &kCallbacks, this);
  vterm_state_reset(vterm_->state, 1);
}

Emulator::~Emulator() {
  vterm_free(vterm_->vt);
}

void Emulator::feed(std::string_view bytes) {
  vterm_->guard.feed(bytes, *vterm_);
}

void Emulator::draw(EmulatedCell& cell, char32_t character, char32_t accent) const {
  cell = pen_;
  cell.character = character;
  cell.accent = accent;
}

size_t Emulator::drawText(std::string_view run, int characters) {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_->state, &at);
  // The run stops short of the last column, so that no wrap comes due inside it, and its last
  // character goes through libvterm, which keeps it for a combining character or REP after it.
  const int direct = std::min(characters - 1, columns_ - 1 - at.col);
  const VTermLineInfo* line = vterm_state_get_lineinfo(vterm_->state, at.row);
  if (wrap_due_ || direct <= 0 || (line && line->doublewidth)) return 0;
  EmulatedCell* cells = rowCells(at.row) + at.col;
  EmulatedCell cell;
  draw(cell, 0, 0);
  size_t used = 0;
  for (int i = 0; i < direct; ++i) {
    if (printableAscii(run[used])) {
      cell.character = static_cast<unsigned char>(run[used++]);
    } else {
      used += narrowCharacter(run, used, cell.character);
    }
    cells[i] = cell;
  }
  // CHA: libvterm's cursor to the column after what was drawn.
  char move[16] = "\x1b[";
  char* end = std::to_chars(move + 2, move + sizeof move - 1, at.col + direct + 1).ptr;
  *end++ = 'G';
  vterm_->write(std::string_view(move, static_cast<size_t>(end - move)));
  return used;
}

bool Emulator::setPen(std::string_view parameters) {
  // The parameters as numbers, kMissing for an empty one.
  constexpr int kMissing = -1;
  std::array<int, kMaxParameters + 1> values{};
  size_t count = 0;
  int value = kMissing;
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      value = std::max(value, 0) * 10 + (c - '0');
    } else if (c == ';' && count + 1 < values.size()) {
      values[count++] = value;
      value = kMissing;
    } else {
      return false;  // sub-parameters, a leader or an intermediate: libvterm's
    }
  }
  values[count++] = value;
  constexpr int kColourLimit = 255;
  const auto colour = [&](size_t at, Colour& out) -> size_t {
    // 5;N and 2;R;G;B with every number there and in range; anything else is libvterm's.
    const auto whole = [&](size_t from, size_t n) {
      if (from + n > count) return false;
      for (size_t i = from; i < from + n; ++i) {
        if (values[i] < 0 || values[i] > kColourLimit) return false;
      }
      return true;
    };
    if (at < count && values[at] == 5 && whole(at + 1, 1)) {
      out = Colour{Colour::Kind::kIndexed, static_cast<uint8_t>(values[at + 1]), {}};
      return 2;
    }
    if (at < count && values[at] == 2 && whole(at + 1, 3)) {
      out = Colour{Colour::Kind::kDirect,
                   0,
                   {static_cast<uint8_t>(values[at + 1]), static_cast<uint8_t>(values[at + 2]),
                    static_cast<uint8_t>(values[at + 3])}};
      return 4;
    }
    return 0;
  };
  const auto indexed = [](int index) {
    return Colour{Colour::Kind::kIndexed, static_cast<uint8_t>(index), {}};
  };
  EmulatedCell pen = pen_;
  for (size_t i = 0; i < count; ++i) {
    const int v = std::max(values[i], 0);  // an empty parameter is 0, as in libvterm
    if (v == 0) {
      pen.bold = pen.blink = pen.reverse = false;
      pen.foreground = pen.background = Colour{};
    } else if (v == 1 || v == 22) {
      pen.bold = v == 1;
    } else if (v == 5 || v == 25) {
      pen.blink = v == 5;
    } else if (v == 7 || v == 27) {
      pen.reverse = v == 7;
    } else if (v >= 30 && v <= 37) {
      pen.foreground = indexed(v - 30);
    } else if (v >= 40 && v <= 47) {
      pen.background = indexed(v - 40);
    } else if (v >= 90 && v <= 97) {
      pen.foreground = indexed(v - 90 + kAnsiColours);
    } else if (v >= 100 && v <= 107) {
      pen.background = indexed(v - 100 + kAnsiColours);
    } else if (v == 39) {
      pen.foreground = Colour{};
    } else if (v == 49) {
      pen.background = Colour{};
    } else if (v == 38 || v == 48) {
      const size_t used = colour(i + 1, v == 38 ? pen.foreground : pen.background);
      if (used == 0) return false;
      i += used;
    }
    // Every other number sets what the cells do not keep (italic, underline, fonts), or
    // nothing.
  }
  pen_ = pen;
  vterm_pen_behind_ = true;
  return true;
}

void Emulator::syncPen() {
  if (!vterm_pen_behind_) return;
  vterm_pen_behind_ = false;
  vterm_->write(penSequence(pen_));
}

void Emulator::resize(int rows, int columns) {
  if (rows <= 0 || columns <= 0 || (rows == rows_ && columns == columns_)) return;
  vterm_set_size(vterm_->vt, rows, columns);
  // libvterm 0.1.4 keeps a scrolling region the new size cuts off and then moves rows outside
  // the screen: the region becomes the whole screen again, as xterm makes it on a resize, and
  // the cursor stays where it is.
  const int row = std::clamp(cursor_row_, 0, rows - 1);
  const int column = std::clamp(cursor_column_, 0, columns - 1);
  const std::string again =
      "\x1b[r\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  vterm_->write(again);
}

void Emulator::reset(Buffer& buffer) const {
  std::fill(buffer.cells.begin(), buffer.cells.end(), EmulatedCell{});
  for (size_t r = 0; r < buffer.row_of.size(); ++r) buffer.row_of[r] = static_cast<int>(r);
}

EmulatedCell* Emulator::rowCells(int row) {
  Buffer& b = buffers_[active_];
  return b.cells.data() + size_t(b.row_of[static_cast<size_t>(row)]) * columns_;
}

const EmulatedCell* Emulator::rowCells(int row) const {
  const Buffer& b = buffers_[active_];
  return b.cells.data() + size_t(b.row_of[static_cast<size_t>(row)]) * columns_;
}

const EmulatedCell& Emulator::cell(int row, int column) const {
  return rowCells(row)[column];
}

void Emulator::blank(int row, int from, int to) {
  // Erased cells take the pen's colours and nothing else, as libvterm's own screen does.
  EmulatedCell erased;
  erased.foreground = pen_.foreground;
  erased.background = pen_.background;
  EmulatedCell* cells = rowCells(row);
  std::fill(cells + from, cells + to, erased);
}

void Emulator::scroll(int top, int bottom, int downward) {
  const int height = bottom - top;
  if (height <= 0 || downward == 0) return;
  const int n = std::min(std::abs(downward), height);
  std::vector<int>& rows = buffers_[active_].row_of;
  const auto first = rows.begin() + top;
  const auto last = rows.begin() + bottom;
  if (downward > 0) {
    std::rotate(first, first + n, last);
    for (int r = bottom - n; r < bottom; ++r) blank(r, 0, columns_);
  } else {
    std::rotate(first, last - n, last);
    for (int r = top; r < top + n; ++r) blank(r, 0, columns_);
  }
}

Screen Emulator::screen() const {
  Screen s;
  s.rows = rows_;
  s.columns = columns_;
  s.cells.reserve(size_t(rows_) * columns_);
  for (int r = 0; r < rows_; ++r) {
    const EmulatedCell* row = rowCells(r);
    for (int c = 0; c < columns_; ++c) {
      const EmulatedCell& e = row[c];
      TerminalCell t;
      // A wide character's right half holds no character of its own.
      t.character = e.character == kWideRight ? U' '
                    : e.accent                ? composed(e.character, e.accent)
                                              : e.character;
      t.foreground = pcColour(e.foreground, kDefaultForeground);
      t.background = pcColour(e.background, kDefaultBackground);
      t.bold = e.bold;
      t.blink = e.blink;
      t.reverse = e.reverse != reverse_screen_;
      t.concealed = e.concealed;
      s.cells.push_back(pcCell(t));
    }
  }
  return s;
}

std::string Emulator::redrawRow(int row) const {
  std::string out = "\x1b[" + std::to_string(row + 1) + ";1H";
  const EmulatedCell* cells = rowCells(row);
  const EmulatedCell* pen = nullptr;
  for (int c = 0; c < columns_; ++c) {
    const EmulatedCell& e = cells[c];
    if (e.character == kWideRight) continue;  // drawn by the character to its left
    if (!pen || !samePen(*pen, e)) out += penSequence(e);
    pen = &e;
    pc::cp437::appendUtf8(out, e.character < 0x20 ? U' ' : e.character);
    if (e.accent) pc::cp437::appendUtf8(out, e.accent);
  }
  return out + "\x1b[0m";
}

std::string Emulator::restoreCursor() const {
  return "\x1b[" + std::to_string(cursor_row_ + 1) + ";" + std::to_string(cursor_column_ + 1) +
         "H" + penSequence(pen_);
}

}  // namespace oxcatch_run
