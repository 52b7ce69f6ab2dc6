#include "tools/oxbanner/figlet.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/oxbanner/font_source.h"
#include "tools/oxbanner/library_writer.h"
#include "tools/oxbanner/output.h"
#include "tools/oxbanner/test_banner.h"

namespace oxbanner {
namespace {

namespace fs = std::filesystem;
using testing::Lines;

// A folder of its own for each test, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("oxbanner-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A FIGlet font of `height` rows: the given characters, every other one empty.
std::string Flf(const std::string& header, int height,
                const std::map<char, std::vector<std::string>>& chars) {
  std::string out = header + "\nA font written by the test\n";
  for (int c = 32; c <= 126; ++c) {
    auto it = chars.find(static_cast<char>(c));
    for (int r = 0; r < height; ++r) {
      std::string row = it != chars.end() ? it->second[static_cast<size_t>(r)] : "";
      out += row + (r + 1 == height ? "@@\n" : "@\n");
    }
  }
  return out;
}

// 'A' two rows on the baseline; 'g' with a hard blank and a descender; '-' high above the
// baseline; 'B' drawn with '&', which the library cannot hold.
const std::map<char, std::vector<std::string>> kSmallChars = {
    {'A', {"/\\", "||", ""}},
    {'g', {"", "g$", "J"}},
    {'-', {"--", "", ""}},
    {'B', {"&&", "B", ""}},
};
std::string SmallFlf() {
  return Flf("flf2a$ 3 2 4 -1 1", 3, kSmallChars);
}

std::optional<NewFont> Convert(const std::string& flf, std::string& error, std::string& notes) {
  auto figlet = FigFont::Read(flf, error);
  if (!figlet) return std::nullopt;
  return FontFromFiglet(*figlet, "SMALL", error, notes);
}

std::string PlainBanner(const BannerFont& font, const std::string& text) {
  const PreparedFont prepared(font);
  return TerminalText(LayoutLines(prepared, WrapText(prepared, text, 0)), false);
}

TEST(FigletImport, AFigletFontBecomesABlockFontOfTheLibrary) {
  TempFolder dir;
  std::string error, notes;
  auto font = Convert(SmallFlf(), error, notes);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(notes,
            "2 cells holding '&', a music note or '\u2248' became blank (the font format keeps "
            "those bytes for itself)");
  ASSERT_TRUE(AppendFonts(dir / "art.oxf", {*font}, error)) << error;
  auto fonts = ReadLibrary(dir / "art.oxf", error);
  ASSERT_TRUE(fonts) << error;
  ASSERT_EQ(fonts->size(), 1u);
  const BannerFont& f = (*fonts)[0];
  EXPECT_EQ(f.name, "SMALL");
  EXPECT_EQ(f.type, oxfonts::kBlockFont);
  EXPECT_EQ(f.blanks, 0);
  EXPECT_FALSE(f.defined('C'));  // empty in the FIGlet font
  // Full width, '-' keeps its height, g's hard blank is a blank and its J hangs below.
  EXPECT_EQ(PlainBanner(f, "Ag-B"), Lines({"/\\  --", "||g   B", "  J"}));
}

// Runs a command line and returns what it wrote to standard output.
std::string OutputOf(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Trailing blanks of every line dropped: figlet pads its lines, the banner does not.
std::string RightTrimmed(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// The spacing a font gets comes from its layout, and the imported font draws a text of its
// letters as figlet does with that layout alone (kerning for kerning and smushing fonts,
// which a library font cannot smush; full width for full-width fonts).
TEST(FigletImport, TheSpacingComesFromTheFigletLayout) {
  // Hard blanks keep these letters one column apart under kerning; 'x' has none, so kerning
  // pushes it against the next letter, a pair too rare to decide the spacing.
  const std::map<char, std::vector<std::string>> hard_blanks = {
      {'a', {"aa$", "aa$"}}, {'b', {" bb$", " bb$"}}, {'c', {"c c$", "ccc$"}}, {'x', {"xx", "xx"}}};
  // Blank columns on both sides, which kerning and smushing take away.
  const std::map<char, std::vector<std::string>> margins = {{'H', {" |-| ", " | | "}},
                                                            {'I', {" | ", " | "}}};
  struct Case {
    std::string name, header;
    std::map<char, std::vector<std::string>> chars;
    int blanks;
    std::string figlet_layout, text, notes;
  };
  const std::vector<Case> cases = {
      {"KERNED", "flf2a$ 2 2 8 0 1", hard_blanks, 1, "-k", "cabax", ""},
      {"SMUSHED", "flf2a$ 2 2 8 15 1", margins, 0, "-k", "HIHH",
       "a library font has no smushing: its letters stand side by side (oxbanner -f FILE draws "
       "the FIGlet font in full)"},
      {"WIDE", "flf2a$ 2 2 8 -1 1", margins, 0, "-W", "HIHH", ""},
  };
  TempFolder dir;
  std::vector<NewFont> fonts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error, notes;
    auto figlet = FigFont::Read(Flf(c.header, 2, c.chars), error);
    ASSERT_TRUE(figlet) << error;
    auto font = FontFromFiglet(*figlet, c.name, error, notes);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->blanks, c.blanks);
    EXPECT_EQ(notes, c.notes);
    fonts.push_back(*font);
    WriteAll(dir / (c.name + ".flf"), Flf(c.header, 2, c.chars));
  }
  std::string error;
  ASSERT_TRUE(AppendFonts(dir / "art.oxf", fonts, error)) << error;
  auto library = ReadLibrary(dir / "art.oxf", error);
  ASSERT_TRUE(library) << error;
  if (!Installed("figlet")) GTEST_SKIP() << "figlet is not installed";
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string figlet = OutputOf("figlet " + c.figlet_layout + " -f " +
                                        (dir / (c.name + ".flf")).string() + " " + c.text);
    EXPECT_EQ(PlainBanner((*library)[i], c.text), RightTrimmed(figlet)) << c.name;
  }
}

TEST(FigletImport, SymbolsTheLibraryCannotHoldAreRefusedByName) {
  std::string wide(31, '#');
  std::vector<std::string> tall(13, "#");
  const std::string snowman =
      Flf("tlf2a$ 1 1 4 -1 1", 1, {{'A', {"\u2603\u2603"}}, {'b', {"\u2603"}}});
  struct Case {
    std::string flf;
    std::string error;
  } cases[] = {
      {Flf("flf2a$ 1 1 40 -1 1", 1, {{'K', {wide}}}),
       "symbol 'K' is 31 columns wide; a symbol holds at most 30"},
      {Flf("flf2a$ 13 13 4 -1 1", 13, {{'t', tall}}),
       "symbol 't' is 13 rows high; a symbol holds at most 12"},
      {snowman,
       "3 characters of the drawings have no code page 437 form (the first: U+2603 in symbol "
       "'A')"},
  };
  for (const Case& c : cases) {
    std::string error, notes;
    EXPECT_FALSE(Convert(c.flf, error, notes));
    EXPECT_EQ(error, c.error);
  }
}

TEST(FigletImport, AFailedImportLeavesTheLibraryAsItWas) {
  TempFolder dir;
  std::string error, notes;
  ASSERT_TRUE(AppendFonts(dir / "art.oxf", {*Convert(SmallFlf(), error, notes)}, error));
  const std::string before = ReadAll(dir / "art.oxf");
  // 94 symbols of 30 x 12 cells with a descender row take 375 bytes each; symbol offsets are
  // signed, so 'y' would start past 32767.
  std::map<char, std::vector<std::string>> full;
  for (int c = 33; c <= 126; ++c)
    full[static_cast<char>(c)] = std::vector<std::string>(12, std::string(30, 'x'));
  auto big = Convert(Flf("flf2a$ 12 11 32 -1 1", 12, full), error, notes);
  ASSERT_TRUE(big) << error;
  EXPECT_FALSE(AppendFonts(dir / "art.oxf", {*big}, error));
  EXPECT_EQ(
      error,
      "font SMALL: symbol 'y' does not fit into the font's symbol data (35156 bytes at most)");
  EXPECT_EQ(ReadAll(dir / "art.oxf"), before);
  EXPECT_FALSE(fs::exists(dir / "OXFONTS.$$$"));

  // A temporary fonts file that cannot be made: the editor's own report, nothing written.
  fs::create_directory(dir / "OXFONTS.$$$");
  EXPECT_FALSE(AppendFonts(dir / "art.oxf", {*Convert(SmallFlf(), error, notes)}, error));
  EXPECT_EQ(error, "writing " + (dir / "art.oxf").string() +
                       " failed: Error accessing temporary fonts file. Changes to current font "
                       "have not been saved.");
  EXPECT_EQ(ReadAll(dir / "art.oxf"), before);
}

constexpr const char* kFigletFonts = "/usr/share/figlet";

TEST(FigletImport, EveryFontOfFigletAndToiletLoadsOrIsRefusedWithItsReason) {
  if (!fs::is_directory(kFigletFonts)) GTEST_SKIP() << "figlet and toilet-fonts are not installed";
  // The reasons the manual page gives for refusing a font.
  auto documented = [](const std::string& error) {
    for (const char* reason :
         {"no code page 437 form", "columns wide; a symbol holds at most 30",
          "rows high; a symbol holds at most 12", "does not fit into the font's",
          "bytes; a symbol holds at most 375"}) {
      if (error.find(reason) != std::string::npos) return true;
    }
    return false;
  };
  int loaded = 0;
  for (const auto& entry : fs::directory_iterator(kFigletFonts)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".flf" && ext != ".tlf") continue;
    SCOPED_TRACE(entry.path().string());
    TempFolder dir;
    std::string error, notes;
    auto figlet = FigFont::Read(ReadAll(entry.path()), error);
    std::optional<NewFont> font;
    if (figlet) font = FontFromFiglet(*figlet, "F", error, notes);
    if (font && AppendFonts(dir / "f.oxf", {*font}, error)) {
      ++loaded;
      auto fonts = ReadLibrary(dir / "f.oxf", error);
      ASSERT_TRUE(fonts) << error;
      EXPECT_EQ(fonts->size(), 1u);
      continue;
    }
    EXPECT_TRUE(documented(error)) << error;
  }
  EXPECT_GT(loaded, 0);
}

TEST(FigletExport, FigletShowsAnExportedFontAsTheBannerDoes) {
  if (!Installed("figlet")) GTEST_SKIP() << "figlet is not installed";
  TempFolder dir;
  std::string error, notes;
  std::string flf = SmallFlf();
  const fs::path standard = fs::path(kFigletFonts) / "standard.flf";
  if (fs::exists(standard)) flf = ReadAll(standard);
  auto font = Convert(flf, error, notes);
  ASSERT_TRUE(font) << error;
  ASSERT_TRUE(AppendFonts(dir / "lib.oxf", {*font}, error)) << error;
  auto fonts = ReadLibrary(dir / "lib.oxf", error);
  ASSERT_TRUE(fonts) << error;
  const PreparedFont prepared((*fonts)[0]);
  WriteAll(dir / "out.flf", WriteFiglet(prepared, false));
  const std::string text = "Ag- Bgj!";
  const std::string figlet =
      OutputOf("figlet -w 10000 -f " + (dir / "out.flf").string() + " '" + text + "'");
  EXPECT_EQ(RightTrimmed(figlet), PlainBanner((*fonts)[0], text));
}

// Outline, block and colour symbols with descenders and solid spaces, drawn as in the demo.
constexpr const char* kSource = R"(font LINES outline 1
char H
|║ ║|
|╟═╡|
|║ ║|
char j
| ║|
|$║|
&|═╛|
font DOTS color 2
char H
|█ █|
:|C0E|
;|000|
|▓$▓|
:|9F9|
;|041|
)";

TEST(FigletExport, ToiletShowsAnExportedFontAsTheBannerDoes) {
  if (!Installed("toilet")) GTEST_SKIP() << "toilet is not installed";
  TempFolder dir;
  std::string error;
  auto fonts = ReadFontSource(kSource, error);
  ASSERT_TRUE(fonts) << error;
  ASSERT_TRUE(AppendFonts(dir / "lib.oxf", *fonts, error)) << error;
  auto library = ReadLibrary(dir / "lib.oxf", error);
  ASSERT_TRUE(library) << error;
  ASSERT_EQ(library->size(), 2u);
  for (const BannerFont& font : *library) {
    SCOPED_TRACE(font.name);
    const PreparedFont prepared(font);
    WriteAll(dir / (font.name + ".tlf"), WriteFiglet(prepared, true));
    const std::string text = "Hj H";
    const std::string toilet = OutputOf("toilet -w 10000 -d " + dir.path().string() + " -f " +
                                        font.name + " '" + text + "'");
    EXPECT_EQ(RightTrimmed(toilet), PlainBanner(font, text));
  }
}

}  // namespace
}  // namespace oxbanner
