/*
 * Runs the oxbanner command: RunBanner turns the arguments into Options and a Mode, and
 * Command::run carries them out. run first reads any -C control files, then dispatches by mode.
 * Banner mode first looks for a FIGlet or TOIlet font. If none is found, it lays the text out in a
 * library font on a Canvas, which goes either to the terminal or through writePicture in the
 * format the -o extension names. The list, gallery, import and export modes work on the library
 * that load reads into fonts_, or on the -d folders. Every message to the user passes through
 * Printable.
 */
#include "tools/oxbanner/cli.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/core/cp437.h"
#include "platform/terminal/command_voice.h"
#include "tools/ansi_pictures/ansi_png.h"
#include "tools/oxbanner/banner_font.h"
#include "tools/oxbanner/figlet.h"
#include "tools/oxbanner/figlet_banner.h"
#include "tools/oxbanner/font_source.h"
#include "tools/oxbanner/layout.h"
#include "tools/oxbanner/library_writer.h"
#include "tools/oxbanner/output.h"
#include "tools/oxbanner/output_file.h"

namespace oxbanner {

namespace {

constexpr std::string_view kName = "oxbanner";
constexpr std::string_view kSynopsis =
    "[-l LIBRARY] [-f FONT] [-d DIR] [-C CONTROL] [-o FILE] [-w WIDTH|-t]\n"
    "                [-c|-r|-x] [-k|-S|-W] [-L|-R|-X] [-p|-n] [--plain] [--utf8] [--quiet]\n"
    "                [--] [TEXT...]\n"
    "       oxbanner --list [-l LIBRARY]\n"
    "       oxbanner --gallery [-l LIBRARY | -d DIR] [-o FILE] [-w WIDTH] [TEXT...]\n"
    "       oxbanner --import-figlet FONT.flf|FONT.tlf -l LIBRARY [--name NAME]\n"
    "       oxbanner --import-source SOURCE.txt -l LIBRARY\n"
    "       oxbanner --export-figlet LIBRARY FONT OUT.flf|OUT.tlf";
constexpr std::string_view kHelp =
    "Lays out TEXT in large letters with a font of an Ornatex font library.\n"
    "\n"
    "  -l LIBRARY           the font library (default: $OXBANNER_LIBRARY, else the demo library)\n"
    "  -f FONT              the font, by name (default: the library's first font), or a FIGlet\n"
    "                       (.flf) or TOIlet (.tlf) font file, zipped or not, drawn as figlet\n"
    "                       and toilet draw it; a name the library lacks is looked up in the\n"
    "                       -d folders and /usr/share/figlet\n"
    "  -d DIR               a folder of FIGlet and TOIlet fonts (searched before the library)\n"
    "  -c, -r, -x           FIGlet fonts: centre, flush right, or the font's own side\n"
    "  -k, -S, -W           FIGlet fonts: kerning, smushing, or full width instead of the\n"
    "                       font's layout\n"
    "  -L, -R, -X           FIGlet fonts: left to right, right to left, or the font's way\n"
    "  -p, -n               FIGlet fonts: paragraphs (a line end followed by text is a space),\n"
    "                       or every line end a line end (the default)\n"
    "  -C CONTROL           a FIGlet control file (.flc, by path or by name in the -d folders\n"
    "                       and /usr/share/figlet), as figlet's -C: utf8 reads a FIGlet font's\n"
    "                       text as UTF-8, upper makes capitals; several act in turn\n"
    "  -o FILE              write FILE instead of the terminal; by its extension .ans (ANSI with\n"
    "                       SAUCE), .bin (160 bytes a row), .txt (code page 437, or UTF-8 with\n"
    "                       --utf8), .html (a web page) or .png (drawn by libansilove)\n"
    "  -w WIDTH             wrap words to lines of at most WIDTH columns (default 80, 0: never)\n"
    "  -t                   the terminal's width (80 when the output is no terminal)\n"
    "  --plain              no colours on the terminal\n"
    "  --utf8               .txt files in UTF-8\n"
    "  --quiet              no warnings\n"
    "  --                   the words after it are text, even when they start with -\n"
    "  --list               list the library's fonts: type, spacing and symbols\n"
    "  --gallery            each font of the library (or of the -d folders) draws its name\n"
    "                       (or TEXT) in itself, below the name in plain text\n"
    "  --import-figlet F    append a block font made from the FIGlet or TOIlet font F\n"
    "  --name NAME          the imported font's name (default: F's name)\n"
    "  --import-source S    append the fonts of a font source text\n"
    "  --export-figlet LIBRARY FONT OUT\n"
    "                       write FONT as a FIGlet (.flf) or TOIlet (.tlf) font\n"
    "  --help, --version\n";
constexpr int kDefaultWidth = 80;
constexpr int kNoWrapWidth = 100000;         // -w 0 for FIGlet fonts: a line no text reaches
constexpr size_t kMaxInputFile = 16u << 20;  // no FIGlet font comes near this
constexpr int kPictureColumns = 80;          // the ansilove program's page

// One value per command. Each mode option overwrites the last, so the last one on the command line
// wins.
enum class Mode { kBanner, kList, kImportFiglet, kImportSource, kExportFiglet, kGallery };

// Filled in by RunBanner and then owned by Command. figlet collects the -c/-r/-x, -k/-S/-W,
// -L/-R/-X and -p/-n choices, and run adds the -C control to it.
struct Options {
  Mode mode = Mode::kBanner;
  std::optional<std::string> library;
  std::optional<std::string> font;
  std::optional<std::string> output;
  std::optional<std::string> name;
  // The file named after --import-figlet or --import-source.
  std::string input;  // the file to import
  // 0 means never wrap.
  int width = kDefaultWidth;
  bool plain = false;
  bool utf8 = false;
  bool quiet = false;
  std::vector<std::string> font_folders;   // -d
  std::vector<std::string> control_files;  // -C
  FigOptions figlet;
  std::vector<std::string> words;
};

std::string Lower(std::string s) {
  // Each char is passed through unsigned char, because std::tolower is undefined for negative
  // values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Reads 64 KiB at a time and gives up as soon as more than kMaxInputFile bytes have arrived. The
// loop also takes the last, partial chunk, whose read fails at end of file but still has a gcount.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxInputFile) {
      error = path + " is too large";
      return std::nullopt;
    }
  }
  // Only bad() counts as a failure; the eof and fail bits are expected at the end of the file.
  if (in.bad()) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  return bytes;
}

// Lowercased so that "OUT.ANS" picks the same format as "out.ans".
std::string Extension(const std::string& path) {
  return Lower(std::filesystem::path(path).extension().string());
}

// The UTC date as YYYYMMDD, used for the SAUCE record of written files.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &tm);
  return date;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  pc::cp437::appendUtf8(out, c);
  return out;
}

constexpr uint8_t kFirstNonAscii = 0x80;
constexpr uint8_t kContinuationMask = 0xC0, kContinuation = 0x80;  // UTF-8's 10xxxxxx bytes

// Text for the terminal: control characters (C0, DEL, C1) and bytes that are not UTF-8 are
// shown as \xNN, so that no name from a file or a command line can drive the terminal.
std::string Printable(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  constexpr uint8_t kSpace = 0x20, kDelete = 0x7F;
  // Lead bytes of two, three and four byte sequences; C0h, C1h and F5h on are never UTF-8.
  constexpr uint8_t kLead2 = 0xC2, kLead3 = 0xE0, kLead4 = 0xF0, kLastLead = 0xF4;
  constexpr uint8_t kFirstNonC1 = 0xA0;  // after C2h: U+00A0
  std::string out;
  auto escape = [&](uint8_t b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  };
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < kSpace || b == kDelete) {
      escape(b);
      ++i;
      continue;
    }
    if (b < kFirstNonAscii) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A UTF-8 sequence passes whole when it is well formed and no C1 control (U+0080-U+009F).
    const size_t length = b > kLastLead ? 0
                          : b >= kLead4 ? 4
                          : b >= kLead3 ? 3
                          : b >= kLead2 ? 2
                                        : 0;
    // The whole sequence must fit in the text, and each byte after the lead must be 10xxxxxx.
    // Otherwise only the lead is escaped and the following bytes are examined on their own.
    bool whole = length > 0 && i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k) {
      whole = (static_cast<uint8_t>(text[i + k]) & kContinuationMask) == kContinuation;
    }
    // C2h 80h-9Fh encodes a C1 control. The C2h is escaped and the next byte, being a
    // continuation, is escaped too: C2 85 shows as \xc2\x85.
    if (whole && b == kLead2 && static_cast<uint8_t>(text[i + 1]) < kFirstNonC1) whole = false;
    if (!whole) {
      escape(b);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

// A font name (code page 437) as UTF-8 text; its control bytes are left for Printable.
std::string FontNameText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    out += b < kFirstNonAscii ? std::string(1, c) : pc::cp437::toUtf8(b);
  }
  return out;
}

// Rows that show nothing at the end of a picture go.
void TrimBlankRows(Canvas& canvas) {
  while (!canvas.rows.empty() && std::all_of(canvas.rows.back().begin(), canvas.rows.back().end(),
                                             [](const Cell& c) { return c.blank(); })) {
    canvas.rows.pop_back();
  }
}

// The same for lines of text, each ended by a line feed.
void TrimBlankLines(std::string& text) {
  // Walks back one line at a time: a line runs from `from` up to its '\n' at end - 1. "ab\n  \n\n"
  // drops the empty line, then the line of two spaces, and stops at "ab", leaving "ab\n".
  size_t end = text.size();
  while (end > 0) {
    const size_t previous = end >= 2 ? text.rfind('\n', end - 2) : std::string::npos;
    const size_t from = previous == std::string::npos ? 0 : previous + 1;
    if (text.find_first_not_of(' ', from) < end - 1) break;
    end = from;
  }
  text.resize(end);
}

// How many columns UTF-8 text takes (one for each character).
size_t Columns(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<uint8_t>(c) & kContinuationMask) != kContinuation;
  }));
}

// Any type other than outline or color is listed as block.
const char* TypeName(uint8_t type) {
  return type == oxfonts::kOutlineFont ? "outline"
         : type == oxfonts::kColorFont ? "color"
                                       : "block";
}

// The characters a font holds, runs of three and more written as first..last.
std::string SymbolList(const BannerFont& font) {
  std::string out;
  int c = oxfonts::kFirstSymbol;
  while (c <= oxfonts::kLastSymbol) {
    if (!font.defined(static_cast<uint8_t>(c))) {
      ++c;
      continue;
    }
    int end = c;
    while (end + 1 <= oxfonts::kLastSymbol && font.defined(static_cast<uint8_t>(end + 1))) ++end;
    if (!out.empty()) out += ' ';
    if (end - c >= 2) {
      out += static_cast<char>(c);
      out += "..";
      out += static_cast<char>(end);
    } else {
      for (int k = c; k <= end; ++k) out += static_cast<char>(k);
    }
    c = end + 1;
  }
  return out.empty() ? "(none)" : out;
}

// One instance per RunBanner call. fonts_ is filled by load, and find returns pointers into it, so
// nothing may refill fonts_ while such a pointer is in use.
class Command {
 public:
  Command(Options options, std::filesystem::path demo, Streams streams)
      : o_(std::move(options)), demo_(std::move(demo)), s_(streams) {}

  int run() {
    // The control is read before dispatch, so every mode sees the same translation.
    // o_.figlet.control points into control_, which lives as long as the command.
    if (!o_.control_files.empty()) {
      std::string error;
      control_ = LoadFigletControl(o_.control_files, o_.font_folders, error);
      if (!control_) return fail(error);
      o_.figlet.control = &*control_;
    }
    switch (o_.mode) {
      case Mode::kList:
        return list();
      case Mode::kImportFiglet:
        return importFiglet();
      case Mode::kImportSource:
        return importSource();
      case Mode::kExportFiglet:
        return exportFiglet();
      case Mode::kGallery:
        return gallery();
      case Mode::kBanner:
        break;
    }
    return banner();
  }

 private:
  // Every message goes out through here: the names in it may come from files.
  void say(const std::string& what) { s_.err << "oxbanner: " << Printable(what) << "\n"; }
  // Warnings, which --quiet silences; failures are always told.
  void warn(const std::string& what) {
    if (!o_.quiet) say(what);
  }

  int fail(const std::string& why) {
    say(why);
    return 1;
  }

  // -l comes first, then OXBANNER_LIBRARY if set and not empty, then the demo library.
  std::string libraryPath() const {
    if (o_.library) return *o_.library;
    if (const char* env = std::getenv("OXBANNER_LIBRARY"); env && *env) return env;
    return demo_.string();
  }

  bool load() {
    std::string error, warning;
    // A warning here means the library was read with part of it skipped, so the fonts that remain
    // are still used.
    auto fonts = ReadLibrary(libraryPath(), error, &warning);
    if (!fonts) {
      fail(error);
      return false;
    }
    if (!warning.empty()) warn(warning + ", which is left out");
    fonts_ = std::move(*fonts);
    return true;
  }

  const BannerFont* find(const std::optional<std::string>& name) {
    if (fonts_.empty()) {
      fail(libraryPath() + " holds no fonts");
      return nullptr;
    }
    // With no -f the first font is used. Names are compared in upper case, so "big" finds BIG.
    if (!name) return &fonts_.front();
    for (const BannerFont& f : fonts_) {
      if (Upper(f.name) == Upper(*name)) return &f;
    }
    fail("no font " + *name + " in " + libraryPath() + " (oxbanner --list shows them)");
    return nullptr;
  }

  int list() {
    if (!load()) return 1;
    for (const BannerFont& f : fonts_) {
      std::string name = Printable(FontNameText(f.name));
      const size_t columns = Columns(name);
      // Padding counts the printed characters, escapes included; longer names are not padded.
      if (columns < oxfonts::kMaxNameLength) name.append(oxfonts::kMaxNameLength - columns, ' ');
      std::string type = TypeName(f.type);
      type.resize(8, ' ');
      s_.out << name << "  " << type << "spacing " << f.blanks << "  " << SymbolList(f) << "\n";
    }
    return 0;
  }

  // Words are joined with single spaces. Otherwise all of standard input is read and its trailing
  // line ends are dropped, so "hi\r\n" gives "hi".
  std::string text() {
    if (!o_.words.empty()) {
      std::string joined;
      for (size_t i = 0; i < o_.words.size(); ++i) joined += (i ? " " : "") + o_.words[i];
      return joined;
    }
    std::string all((std::istreambuf_iterator<char>(s_.in)), std::istreambuf_iterator<char>());
    while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.pop_back();
    return all;
  }

  // The text from the command line, else standard input unless it is a terminal; none at all
  // is a command line the program does not take.
  std::optional<std::string> bannerText() {
    // With no words and a terminal on standard input, nothing is read and the caller reports a
    // usage error. Empty piped input counts as no text, but empty words do not.
    if (o_.words.empty() && s_.in_is_terminal) return std::nullopt;
    std::string t = text();
    if (o_.words.empty() && t.empty()) return std::nullopt;
    return t;
  }

  int banner() {
    if (o_.font) {
      std::vector<std::string> folders = o_.font_folders;
      // When named_file is set, a font that cannot be found is an error rather than a library
      // name.
      const bool named_file = NamesFigletFile(*o_.font);
      std::optional<std::filesystem::path> found = FindFigletFont(*o_.font, folders);
      if (!found && !named_file) {
        // A library font of that name comes before figlet's own folder.
        std::string error;
        auto fonts = ReadLibrary(libraryPath(), error);
        bool in_library = false;
        // A library that cannot be read counts as holding no fonts here; load reports the error
        // later if the library path is reached.
        for (const BannerFont& f : fonts ? *fonts : std::vector<BannerFont>{}) {
          in_library = in_library || Upper(f.name) == Upper(*o_.font);
        }
        // Figlet's own folder is searched only when no library font has the name.
        if (!in_library) found = FindFigletFont(*o_.font, {std::string(kFigletFontFolder)});
      }
      if (named_file && !found) return fail("cannot open " + *o_.font);
      if (found) return figletBanner(*found);
    }
    const std::optional<std::string> given = bannerText();
    if (!given) return usage("no text (give TEXT, or pipe it to standard input)");
    const std::string utf8 = *given;
    if (!load()) return 1;
    const BannerFont* font = find(o_.font);
    if (!font) return 1;
    const Canvas canvas = libraryBanner(*font, utf8);
    if (!o_.output) {
      s_.out << TerminalText(canvas, !o_.plain);
      return 0;
    }
    // The SAUCE title is the first 35 bytes of the text, and the author is "oxbanner" with the
    // font's name.
    return writePicture(canvas, {utf8.substr(0, 35), "oxbanner " + font->name, Today()});
  }

  // UTF-8 text laid out in a library font, wrapped at -w. Characters the font lacks, and those
  // code page 437 lacks (which cannot have a symbol), are left out with a warning.
  Canvas libraryBanner(const BannerFont& font, const std::string& utf8) {
    const PreparedFont prepared(font);
    std::string cp437, missing_utf8;
    for (char32_t u : DecodeText(utf8)) {
      // The -C translation runs before the code page 437 lookup, so a control can map a character
      // into code page 437.
      if (control_) u = static_cast<char32_t>(control_->translate(u));
      const std::optional<uint8_t> b =
          u == U'\n' ? std::optional<uint8_t>('\n') : pc::cp437::fromUnicode(u);
      if (b) {
        cp437 += static_cast<char>(*b);
        continue;
      }
      const std::string encoded = Utf8Of(u);
      // Each character is listed once, however often it appears.
      if (missing_utf8.find(encoded) == std::string::npos) missing_utf8 += encoded;
    }
    std::string missing;
    Canvas canvas = LayoutLines(prepared, WrapText(prepared, cp437, o_.width), &missing);
    // Characters the font lacks are listed first, then those code page 437 lacks.
    missing_utf8.insert(0, pc::cp437::toUtf8(missing));
    if (!missing_utf8.empty()) {
      warn("font " + FontNameText(font.name) + " has no symbol for " + missing_utf8 +
           " (left out)");
    }
    return canvas;
  }

  // One font of a gallery: its name (UTF-8 for the terminal, code page 437 for files) and the
  // banner drawn with it, as the terminal shows it and as cells.
  struct Specimen {
    std::string name, name_cp437;
    std::string terminal;
    Canvas canvas;
  };

  // Every font of the library, or of the -d folders, draws its name (or the text) in itself
  // below the name in plain text, one font after another, as figlet's showfigfonts shows a
  // font folder.
  int gallery() {
    // The gallery uses only command-line words and never reads standard input. Without words, each
    // font draws its own name.
    const std::optional<std::string> given =
        o_.words.empty() ? std::nullopt : std::optional<std::string>(text());
    std::vector<Specimen> specimens;
    if (!o_.font_folders.empty()) {
      if (!figletSpecimens(given, specimens)) return 1;
    } else {
      if (!load()) return 1;
      for (const BannerFont& font : fonts_) {
        // name_cp437 keeps the library's raw name bytes for the file output.
        Specimen s{FontNameText(font.name), font.name, "", {}};
        s.canvas = libraryBanner(font, given.value_or(s.name));
        TrimBlankRows(s.canvas);
        s.terminal = TerminalText(s.canvas, !o_.plain);
        specimens.push_back(std::move(s));
      }
      if (specimens.empty()) return fail(libraryPath() + " holds no fonts");
    }
    if (!o_.output) {
      for (size_t i = 0; i < specimens.size(); ++i) {
        s_.out << (i > 0 ? "\n" : "") << Printable(specimens[i].name) << "\n"
               << specimens[i].terminal;
      }
      return 0;
    }
    Canvas all;
    for (const Specimen& s : specimens) {
      // A blank row separates the specimens, and each name row is written in the plain attribute.
      if (!all.rows.empty()) all.rows.emplace_back();
      std::vector<Cell>& name = all.rows.emplace_back();
      for (char c : s.name_cp437) name.push_back({static_cast<uint8_t>(c), kPlainAttribute, false});
      all.rows.insert(all.rows.end(), s.canvas.rows.begin(), s.canvas.rows.end());
    }
    // A page as wide as the lines (-w), as ANSI art is 80 columns wide, unless a font draws
    // wider.
    if (all.width() < o_.width) {
      all.rows.front().resize(static_cast<size_t>(o_.width));
    }
    return writePicture(all, {"oxbanner font gallery", "oxbanner", Today()});
  }

  // The FIGlet and TOIlet fonts of the -d folders, by file name; a font that cannot be read is
  // left out with a warning.
  bool figletSpecimens(const std::optional<std::string>& given, std::vector<Specimen>& out) {
    std::vector<std::filesystem::path> files;
    for (const std::string& folder : o_.font_folders) {
      std::error_code ec;
      std::filesystem::directory_iterator it(folder, ec);
      // One unreadable folder fails the whole gallery.
      if (ec) {
        fail("cannot read the folder " + folder);
        return false;
      }
      for (const auto& entry : it) {
        const std::string ext = Extension(entry.path().string());
        if ((ext == ".flf" || ext == ".tlf") && entry.is_regular_file(ec)) {
          files.push_back(entry.path());
        }
      }
    }
    // Files from all the folders are sorted together by file name, so the order does not depend on
    // the folders' order.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    FigOptions options = o_.figlet;
    // -w 0 becomes kNoWrapWidth, a width no line reaches.
    options.width = o_.width == 0 ? kNoWrapWidth : o_.width;
    int unmapped = 0;
    for (const std::filesystem::path& file : files) {
      std::string error;
      const std::optional<FigFont> font = LoadFigletFont(file, error);
      if (!font) {
        warn(error + " (left out)");
        continue;
      }
      Specimen s{file.stem().string(), "", "", {}};
      for (char32_t u : DecodeText(s.name)) {
        // File-name characters without a code page 437 form become '?' in the file's name row.
        s.name_cp437 += static_cast<char>(pc::cp437::fromUnicode(u).value_or('?'));
      }
      s.terminal = DrawFigText(*font, given.value_or(s.name), options);
      TrimBlankLines(s.terminal);
      int count = 0;
      s.canvas = FigCanvas(s.terminal, count);
      unmapped += count;
      out.push_back(std::move(s));
    }
    if (out.empty()) {
      // The message names only the first folder, even when several were given.
      fail("no FIGlet or TOIlet fonts in " + o_.font_folders.front());
      return false;
    }
    // Only files need the warning, since the terminal gets the UTF-8 drawing as it is.
    if (unmapped > 0 && o_.output) {
      warn(std::to_string(unmapped) + (unmapped == 1 ? " character has" : " characters have") +
           " no code page 437 form; written as ?");
    }
    return true;
  }

  // Writes the picture into the -o file, in the format its extension names.
  int writePicture(const Canvas& canvas, const SauceInfo& sauce) {
    const std::string& path = *o_.output;
    const std::string ext = Extension(path);
    std::string error;
    if (ext == ".ans")
      return WriteOutputFile(path, AnsiFile(canvas, sauce), error) ? 0 : fail(error);
    if (ext == ".txt") {
      return WriteOutputFile(path, TextFile(canvas, o_.utf8), error) ? 0 : fail(error);
    }
    if (ext == ".bin") {
      // .bin rows hold kBinColumns cells, so wider pictures are cut with a warning rather than
      // refused.
      if (canvas.width() > kBinColumns) {
        warn("the picture is " + std::to_string(canvas.width()) +
             " columns wide; the .bin rows keep the first 80");
      }
      return WriteOutputFile(path, BinFile(canvas), error) ? 0 : fail(error);
    }
    if (ext == ".html") {
      return WriteOutputFile(path, HtmlFile(canvas, sauce.title), error) ? 0 : fail(error);
    }
    if (ext == ".png") return png(path, canvas, sauce);
    // The extension has already been lowercased, so ".ANS" is accepted.
    return fail("cannot write " + path +
                ": the extension says no format (.ans, .bin, .txt, .html, .png)");
  }

  int figletBanner(const std::filesystem::path& path) {
    std::string error;
    const std::optional<FigFont> font = LoadFigletFont(path, error);
    if (!font) return fail(error);
    std::optional<std::string> given;
    // Unlike bannerText, piped input keeps its trailing line ends here. Only empty input counts as
    // no text.
    if (!o_.words.empty()) {
      given = text();
    } else if (!s_.in_is_terminal) {
      given =
          std::string((std::istreambuf_iterator<char>(s_.in)), std::istreambuf_iterator<char>());
      if (given->empty()) given.reset();
    }
    if (!given) return usage("no text (give TEXT, or pipe it to standard input)");
    FigOptions options = o_.figlet;
    options.width = o_.width == 0 ? kNoWrapWidth : o_.width;
    if (!o_.output) {
      // On the terminal the drawing is written straight to the stream, with its characters as the
      // font gives them.
      DrawFigText(*font, *given, options, s_.out);
      return 0;
    }
    const std::string picture = DrawFigText(*font, *given, options);
    // The files as for library fonts; code page 437 holds fewer characters than the terminal.
    const std::string& out = *o_.output;
    const std::string ext = Extension(out);
    // A UTF-8 .txt file takes the drawing as it is, skipping the code page 437 canvas and its '?'
    // replacements.
    if (ext == ".txt" && o_.utf8) {
      return WriteOutputFile(out, picture, error) ? 0 : fail(error);
    }
    int unmapped = 0;
    const Canvas canvas = FigCanvas(picture, unmapped);
    if (unmapped > 0) {
      warn(std::to_string(unmapped) + (unmapped == 1 ? " character has" : " characters have") +
           " no code page 437 form; written as ?");
    }
    return writePicture(canvas,
                        {given->substr(0, 35), "oxbanner " + path.stem().string(), Today()});
  }

  // The picture of the .ans form, drawn in-process by libansilove as the ansilove program
  // draws the file (80 columns of the 8x16 font), wider for a wider banner: libansilove starts
  // a new line as soon as a row fills the page, and the row's own line end would then leave a
  // blank line, so a banner as wide as the page or wider gets a column to spare.
  int png(const std::string& path, const Canvas& canvas, const SauceInfo& info) {
    const std::string ansi = AnsiFile(canvas, info);
    // The ANSI text without the SAUCE record and the byte before it.
    const std::string_view text = std::string_view(ansi).substr(0, ansi.size() - sauce::kSize - 1);
    // 80 columns for a narrower banner; otherwise one column more than the banner, so an 80-column
    // banner is drawn 81 wide.
    const int columns = canvas.width() < kPictureColumns ? kPictureColumns : canvas.width() + 1;
    std::string error;
    const std::optional<std::string> picture =
        ansi_pictures::pngOfAnsi(text, columns, ansi_pictures::PcFont::k8x16, error);
    if (!picture) return fail("cannot draw " + path + ": " + error);
    return WriteOutputFile(path, *picture, error) ? 0 : fail(error);
  }

  // Callers check -l first. Warnings are shown even when the append fails.
  bool append(const std::vector<NewFont>& fonts) {
    std::string error, warning;
    const bool appended = AppendFonts(*o_.library, fonts, error, &warning);
    if (!warning.empty()) warn(warning);
    if (!appended) fail(error);
    return appended;
  }

  int importFiglet() {
    if (!o_.library) return usage("'--import-figlet' needs '-l LIBRARY'");
    std::string error, notes;
    const std::optional<FigFont> figlet = LoadFigletFont(o_.input, error);
    if (!figlet) return fail(error);
    // --name is used as given. Otherwise the input's stem is uppercased and cut to kMaxNameLength.
    std::string name = o_.name ? *o_.name
                               : Upper(std::filesystem::path(o_.input).stem().string())
                                     .substr(0, oxfonts::kMaxNameLength);
    auto font = FontFromFiglet(*figlet, name, error, notes);
    if (!font) return fail(o_.input + ": " + error);
    if (!notes.empty()) warn(o_.input + ": " + notes);
    // The font's name is reported from the result, which FontFromFiglet may have adjusted.
    if (!append({*font})) return 1;
    s_.out << Printable("font " + font->name + " (" + std::to_string(font->symbols.size()) +
                        " symbols) added to " + *o_.library)
           << "\n";
    return 0;
  }

  int importSource() {
    if (!o_.library) return usage("'--import-source' needs '-l LIBRARY'");
    std::string error;
    auto bytes = ReadFile(o_.input, error);
    if (!bytes) return fail(error);
    auto fonts = ReadFontSource(*bytes, error);
    if (!fonts) return fail(o_.input + ": " + error);
    if (!append(*fonts)) return 1;
    return 0;
  }

  int exportFiglet() {
    if (o_.words.size() != 3) return usage("'--export-figlet' takes LIBRARY FONT OUT");
    // The first word replaces any -l, so load reads that library.
    o_.library = o_.words[0];
    const std::string out = o_.words[2];
    const std::string ext = Extension(out);
    if (ext != ".flf" && ext != ".tlf") return fail(out + ": the name ends in .flf or .tlf");
    if (!load()) return 1;
    const BannerFont* font = find(o_.words[1]);
    if (!font) return 1;
    const PreparedFont prepared(*font);
    std::string error;
    // A .tlf name selects the TOIlet form; anything else at this point ends in .flf.
    return WriteOutputFile(out, WriteFiglet(prepared, ext == ".tlf"), error) ? 0 : fail(error);
  }

  int usage(const std::string& why) {
    s_.err << voice::usageError(kName, kSynopsis, Printable(why));
    return voice::kUsageError;
  }

  Options o_;
  std::optional<FigControl> control_;  // -C, read once
  std::filesystem::path demo_;
  Streams s_;
  std::vector<BannerFont> fonts_;
};

}  // namespace

// A word is any argument that is empty, is "-" alone, does not start with '-', or follows "--".
// Words and options may be mixed. A value option takes the next argument even when it starts with
// '-'. Later options replace earlier ones, but -d and -C add up.
int RunBanner(const std::vector<std::string>& args, const std::filesystem::path& demo_library,
              Streams streams) {
  Options o;
  auto usage = [&](const std::string& why) {
    streams.err << voice::usageError(kName, kSynopsis, Printable(why));
    return voice::kUsageError;
  };
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      o.words.push_back(a);
      continue;
    }
    std::string v;
    if (a == "--") {
      options_end = true;
    } else if (a == "--help" || a == "-h") {
      streams.out << voice::usageLine(kName, kSynopsis) << "\n" << kHelp;
      return 0;
    } else if (a == "--version") {
      streams.out << voice::versionLine(kName);
      return 0;
    } else if (a == "-l" || a == "-f" || a == "-o" || a == "--name") {
      if (!value(v)) return usage(voice::quoted(a) + " needs a value");
      (a == "-l" ? o.library : a == "-f" ? o.font : a == "-o" ? o.output : o.name) = v;
    } else if (a == "-w") {
      if (!value(v)) return usage("'-w' needs a width");
      char* end = nullptr;
      const long w = std::strtol(v.c_str(), &end, 10);
      // Accepts 0 to 100000 digits-only values, and refuses "", "8x" and "-1".
      if (v.empty() || *end != '\0' || w < 0 || w > 100000)
        return usage("'-w' takes a width, not " + voice::quoted(v));
      o.width = static_cast<int>(w);
    } else if (a == "-d") {
      if (!value(v)) return usage("-d needs a folder");
      o.font_folders.push_back(v);
    } else if (a == "-C") {
      if (!value(v)) return usage("'-C' needs a control file");
      o.control_files.push_back(v);
    } else if (a == "-c" || a == "-r" || a == "-x") {
      o.figlet.justify = a == "-c"   ? FigJustify::kCenter
                         : a == "-r" ? FigJustify::kRight
                                     : FigJustify::kFont;
    } else if (a == "-t") {
      // As figlet: the terminal's width, or the usual one when there is no terminal.
      o.width = streams.out_columns > 0 ? streams.out_columns : kDefaultWidth;
    } else if (a == "-L" || a == "-R" || a == "-X") {
      o.figlet.direction = a == "-L"   ? FigDirection::kLeftToRight
                           : a == "-R" ? FigDirection::kRightToLeft
                                       : FigDirection::kFont;
    } else if (a == "-p" || a == "-n") {
      o.figlet.paragraphs = a == "-p";
    } else if (a == "-k" || a == "-S" || a == "-W") {
      o.figlet.layout = a == "-k"   ? FigLayout::kKerning
                        : a == "-S" ? FigLayout::kSmushing
                                    : FigLayout::kFullWidth;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--plain") {
      o.plain = true;
    } else if (a == "--utf8") {
      o.utf8 = true;
    } else if (a == "--list") {
      o.mode = Mode::kList;
    } else if (a == "--gallery") {
      o.mode = Mode::kGallery;
    } else if (a == "--import-figlet" || a == "--import-source") {
      if (!value(o.input)) return usage(voice::quoted(a) + " needs a file");
      o.mode = a == "--import-figlet" ? Mode::kImportFiglet : Mode::kImportSource;
    } else if (a == "--export-figlet") {
      o.mode = Mode::kExportFiglet;
    } else {
      return usage("unknown option " + voice::quoted(a));
    }
  }
  // These modes take no text. Gallery and banner mode use the words, and --export-figlet checks
  // its own three.
  if ((o.mode == Mode::kList || o.mode == Mode::kImportFiglet || o.mode == Mode::kImportSource) &&
      !o.words.empty()) {
    return usage("no text goes with this command");
  }
  return Command(std::move(o), demo_library, streams).run();
}

}  // namespace oxbanner
