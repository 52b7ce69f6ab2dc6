/*
 * Checks the drawing against the figlet and toilet programs, when they are installed, over every
 * Debian font and control file, and against small fonts built here for each layout rule, direction
 * and override. It also covers the font reader's error messages, zipped fonts, text decoding,
 * control files and the command line. `Output` runs a program and captures its standard output,
 * and `TinyFont` builds one-row fonts whose characters draw themselves. `ZippedFonts` gives each
 * test a per-process temporary folder, which `FigletCommand` reuses for its font files and
 * outputs.
 */
#include "tools/oxbanner/figlet_layout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/oxbanner/cli.h"
#include "tools/oxbanner/figlet_banner.h"
#include "tools/oxbanner/zip_member.h"

// Passed to `posix_spawnp` so each child gets the test's own environment, including the PATH it is
// searched on.
extern char** environ;

namespace oxbanner {
namespace {

namespace fs = std::filesystem;

const fs::path kDebianFonts{kFigletFontFolder};

// What a program writes to standard output, reading `input` (a file) as its standard input, or
// nothing when it cannot start.
std::optional<std::string> Output(const std::vector<std::string>& args,
                                  const std::string& input = "/dev/null") {
  // `fds[0]` is the read end kept here; `fds[1]` becomes the child's standard output.
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // The child has no use for the read end; only the parent reads.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // The tools' messages go nowhere, so only standard output is compared.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The default, /dev/null, gives the child an immediate end of input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  std::vector<char*> argv;
  // `posix_spawnp` takes non-const `char*`; the strings stay alive in `args` for the whole call.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Searches PATH for the program, and returns an error number, not -1, when it cannot spawn.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end before reading, or `read` would never see end
  // of file while this process still holds a writer.
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  // Checked only after the read loop: when nothing was spawned, no writer is left, so the loop
  // ends at once and both ends are still closed.
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that cannot run its program may exit with 127 instead of making the spawn fail, so
  // that exit counts as "cannot start" too. Any other exit status still returns what was written;
  // a child killed by a signal gives nothing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return std::nullopt;
  return out;
}

// Options default to none so cases can pass designated initializers; `DrawFigText` picks figlet's
// or toilet's way by the font's kind.
std::string Draw(const FigFont& font, std::string_view text, FigOptions options = {}) {
  return DrawFigText(font, text, options);
}

// A font that fails to load records a non-fatal failure and returns a one-character font read from
// a literal. The test then goes on and its comparisons fail, and the literal must always parse for
// the dereference to hold.
FigFont Load(const fs::path& path) {
  std::string error;
  auto font = LoadFigletFont(path, error);
  EXPECT_TRUE(font) << error;
  return font ? std::move(*font) : *FigFont::Read("flf2a$ 1 1 1 -1 0\n@\n", error);
}

// Every font Debian's figlet, toilet and toilet-fonts packages ship, over texts that exercise
// letters, digits, punctuation, runs of spaces, line breaks at the width and an empty line. Both
// programs draw each line of their standard input as its own banner, so one run per font and
// width covers a group of texts (toilet takes a tenth of a second to start).
TEST(FigletFonts, DrawAsFigletAndToiletDoForEveryDebianFont) {
  // Skips when either program is absent, which `Output` reports as no result.
  if (!Output({"figlet", "-v"}) || !Output({"toilet", "-v"})) GTEST_SKIP() << "figlet/toilet";
  struct Group {
    int width;
    std::string lines;
  };
  // Width 12 is narrower than most of those words drawn in any font, so the second group exercises
  // breaking at the width; the first group has an empty line and runs of one to three spaces.
  const std::vector<Group> groups = {
      {80, "Hello, World! 0123456789\n!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\na  b   c \nab\n\ncd\n"},
      {12, "The quick brown fox\nMississippi\n"},
  };
  // The process id keeps concurrent test processes from sharing one input file.
  const fs::path input = fs::temp_directory_path() / ("oxbanner-text-" + std::to_string(getpid()));
  int fonts = 0;
  for (const auto& entry : fs::directory_iterator(kDebianFonts)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".flf" && ext != ".tlf") continue;
    ++fonts;
    const FigFont font = Load(entry.path());
    for (const Group& g : groups) {
      // The temporary stream is destroyed at the end of the statement, which flushes and closes
      // the file before the tool reads it.
      std::ofstream(input) << g.lines;
      const std::string width = std::to_string(g.width);
      // toilet is given the folder with -d and the font's stem, and figlet is given the full path.
      // Both read the group's lines from the file as standard input.
      const auto expected =
          ext == ".tlf"
              ? Output({"toilet", "-d", kDebianFonts.string(), "-f", entry.path().stem().string(),
                        "-w", width},
                       input.string())
              : Output({"figlet", "-f", entry.path().string(), "-w", width}, input.string());
      ASSERT_TRUE(expected);
      // The whole group is drawn in one call, so `Draw` must break at each line end just as the
      // tools draw each input line as its own banner.
      EXPECT_EQ(Draw(font, g.lines, {.width = g.width}), *expected)
          << entry.path().filename() << " -w " << g.width << " '" << g.lines << "'";
    }
  }
  fs::remove(input);
  EXPECT_GT(fonts, 0) << "no fonts in " << kDebianFonts;
}

TEST(FigletFonts, JustifyAndLayoutOptionsActAsFigletOptions) {
  if (!Output({"figlet", "-v"})) GTEST_SKIP() << "figlet";
  struct Case {
    const char* font;
    FigOptions options;
    const char* flag;
  };
  // The ivrit case with no options checks that the font's own justification matches figlet's -x,
  // which follows the font's direction.
  const std::vector<Case> cases = {
      {"standard", {.justify = FigJustify::kCenter}, "-c"},
      {"standard", {.justify = FigJustify::kRight}, "-r"},
      {"ivrit", {.justify = FigJustify::kLeft}, "-l"},
      {"ivrit", {}, "-x"},
      {"standard", {.layout = FigLayout::kKerning}, "-k"},
      {"standard", {.layout = FigLayout::kFullWidth}, "-W"},
      {"slant", {.layout = FigLayout::kSmushing}, "-S"},
      {"block", {.layout = FigLayout::kSmushing}, "-S"},
      {"standard", {.direction = FigDirection::kRightToLeft}, "-R"},
      {"ivrit", {.direction = FigDirection::kLeftToRight}, "-L"},
      {"standard", {.paragraphs = true}, "-p"},
  };
  for (const Case& c : cases) {
    // Brackets, parentheses, slashes, angle brackets, underscores and bars meet the smushing
    // rules; the blank line and the tab matter for -p.
    const std::string text = "Sm(u)sh [it] /\\ <>\n_|_ over a line\n\n\tend";
    // The text is one argument, so figlet takes it as the message rather than reading standard
    // input.
    const auto expected = Output({"figlet", "-f", c.font, "-w", "40", c.flag, text});
    ASSERT_TRUE(expected);
    FigOptions options = c.options;
    // Set here so each case's options match the -w 40 given to figlet.
    options.width = 40;
    EXPECT_EQ(Draw(Load(kDebianFonts / (std::string(c.font) + ".flf")), text, options), *expected)
        << c.font << " " << c.flag;
  }
}

// A one-row FIGlet font of our own: every character drawn as itself unless given.
std::string TinyFont(int full_layout, const std::map<char, std::string>& glyphs,
                     int direction = 0) {
  // Header: hard blank $, height 1, baseline 1, maximum length 8, old layout 0, no comment lines,
  // then the print direction and full layout. The 95 required characters, codes 32 to 126, follow
  // one row each, ended by the @ end mark.
  std::string out =
      "flf2a$ 1 1 8 0 0 " + std::to_string(direction) + " " + std::to_string(full_layout) + "\n";
  for (int c = 32; c <= 126; ++c) {
    auto it = glyphs.find(static_cast<char>(c));
    // The space is drawn as the hard blank so it keeps its one column instead of vanishing when
    // characters are moved together.
    out += (it != glyphs.end() ? it->second : c == ' ' ? "$" : std::string(1, char(c))) + "@\n";
  }
  return out;
}

TEST(FigletLayout, EachSmushingRuleJoinsItsPairAlone) {
  constexpr int kSmush = kFigSmushing;
  struct Case {
    int layout;
    std::string left, right, drawn;
  };
  // Each glyph has a letter on its outer side, so only the inner pair can meet. For example, under
  // the pair rule "a[" and "]b" overlap one column, where '[' and ']' become '|', giving "a|b".
  const std::vector<Case> cases = {
      {kSmush | kFigEqualRule, "a|", "|b", "a|b"},
      {kSmush | kFigEqualRule, "a|", "/b", "a|/b"},  // no rule for the pair: they only touch
      {kSmush | kFigLowlineRule, "a_", "/b", "a/b"},
      {kSmush | kFigLowlineRule, "a{", "_b", "a{b"},
      {kSmush | kFigHierarchyRule, "a|", "/b", "a/b"},
      {kSmush | kFigHierarchyRule, "a<", "(b", "a<b"},
      {kSmush | kFigHierarchyRule, "a/", "/b", "a//b"},  // one class: not this rule's pair
      {kSmush | kFigPairRule, "a[", "]b", "a|b"},
      {kSmush | kFigPairRule, "a)", "(b", "a|b"},
      {kSmush | kFigBigXRule, "a/", "\\b", "a|b"},
      {kSmush | kFigBigXRule, "a\\", "/b", "aYb"},
      {kSmush | kFigBigXRule, "a>", "<b", "aXb"},
      {kSmush | kFigHardblankRule, "a$", "$b", "a b"},
      {kSmush | kFigEqualRule, "a$", "$b", "a  b"},  // hard blanks keep apart without rule 6
      {kSmush, "a/", "xb", "axb"},                   // universal: the later character wins
      {kSmush, "a$", "$b", "a b"},
      {kFigKerning, "a/ ", " \\b", "a/\\b"},
      {0, "a ", " b", "a  b"},  // full width
  };
  for (const Case& c : cases) {
    std::string error;
    auto font = FigFont::Read(TinyFont(c.layout, {{'L', c.left}, {'R', c.right}}), error);
    ASSERT_TRUE(font) << error;
    // At the default width of 80 nothing breaks, so the drawing is one row and its line feed.
    EXPECT_EQ(Draw(*font, "LR"), c.drawn + "\n") << c.layout << " " << c.left << c.right;
  }
}

// "|" is one column wide, so with "||" it may only touch: 1 + 2 = 3 columns. Two two-column "||"
// glyphs do smush by the equal rule, overlapping one column: 2 + 2 − 1 = 3.
TEST(FigletLayout, NarrowCharactersOnlyTouch) {
  std::string error;
  auto font =
      FigFont::Read(TinyFont(kFigSmushing | kFigEqualRule, {{'L', "|"}, {'R', "||"}}), error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(Draw(*font, "LR"), "|||\n");
  EXPECT_EQ(Draw(*font, "RR"), "|||\n");
}

// Print direction 1 is given in the header. At width 8 the line holds 7 columns, as figlet keeps
// one column back, so "cba" gets 7 − 3 = 4 leading spaces.
TEST(FigletLayout, RightToLeftFontsRunFromTheRightAndSitOnTheRight) {
  std::string error;
  auto font = FigFont::Read(TinyFont(0, {}, 1), error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(Draw(*font, "abc", {.width = 8}), "    cba\n");
  // Left justification drops that padding and leaves no trailing blanks.
  EXPECT_EQ(Draw(*font, "abc", {.width = 8, .justify = FigJustify::kLeft}), "cba\n");
}

// Smushing removes the blanks and merges the two bars into "a|b". Kerning only removes the blanks,
// giving "a||b", and full width keeps everything, giving "a|  |b".
TEST(FigletLayout, OverridesReplaceTheFontsLayout) {
  std::string error;
  auto font =
      FigFont::Read(TinyFont(kFigSmushing | kFigEqualRule, {{'L', "a| "}, {'R', " |b"}}), error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(Draw(*font, "LR"), "a|b\n");
  EXPECT_EQ(Draw(*font, "LR", {.layout = FigLayout::kKerning}), "a||b\n");
  EXPECT_EQ(Draw(*font, "LR", {.layout = FigLayout::kFullWidth}), "a|  |b\n");
}

// A zip archive holding the given files, in that order.
std::string Zip(const fs::path& at, const std::vector<std::pair<std::string, std::string>>& files) {
  // Nothing here checks minizip's return values; the archive is written to `at`, then read back
  // whole as bytes.
  zipFile zip = zipOpen(at.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, bytes] : files) {
    zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_BEST_COMPRESSION);
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::ifstream in(at, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One folder per process, created before each test and removed with its contents after it.
class ZippedFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("oxbanner-zip-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A zipped font must draw the same as the first member unpacked, while later members are ignored;
// "LR L" includes a space, drawn with the hard blank.
TEST_F(ZippedFonts, DrawAsTheirFirstMemberUnpacked) {
  const std::string plain = TinyFont(kFigKerning, {{'L', "<< "}, {'R', " >>"}});
  std::string toilet = plain;
  // Replaces the first five bytes, the FIGlet signature, with the TOIlet one, so the same glyphs
  // are read as a .tlf font.
  toilet.replace(0, 5, "tlf2a");
  for (const std::string& font : {plain, toilet}) {
    const std::string zipped = Zip(dir_ / "font.zip", {{"font", font}, {"other", "junk"}});
    std::string error;
    auto a = FigFont::Read(font, error);
    auto b = FigFont::Read(zipped, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(Draw(*b, "LR L"), Draw(*a, "LR L"));
    // Each pass of the loop starts with no archive at that path.
    fs::remove(dir_ / "font.zip");
  }
}

// One member of spaces, a byte past the limit, compresses to under 100000 bytes. Reading must
// still refuse it by its unpacked size.
TEST_F(ZippedFonts, BombsAndEmptyArchivesAreRefused) {
  std::string error;
  const std::string bomb =
      Zip(dir_ / "bomb.zip", {{"big", std::string(kMaxUnpackedFont + 1, ' ')}});
  EXPECT_LT(bomb.size(), 100000u);
  EXPECT_FALSE(FigFont::Read(bomb, error));
  EXPECT_NE(error.find("unpacks to more than 16 MB"), std::string::npos) << error;
  // Nine bytes that start like a zip entry but hold nothing more must fail with a message naming
  // zip.
  EXPECT_FALSE(FigFont::Read(std::string("PK\x03\x04 junk", 9), error));
  EXPECT_NE(error.find("zip"), std::string::npos) << error;
}

TEST(FigletFontReader, RefusesDamagedFontsNamingTheLine) {
  const std::string chars = TinyFont(0, {}).substr(TinyFont(0, {}).find('\n') + 1);
  struct Case {
    std::string bytes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "line 1: the file is empty"},
      {"flf3a$ 1 1 1 0 0\n", "line 1: not a FIGlet or TOIlet font"},
      {"\x7f\x45LF\x02\x01\x01\x00\x00\x00", "line 1: not a FIGlet"},
      {"flf2a", "line 1: the header has no hard blank"},
      {"flf2a$ 1 1\n", "line 1: the header lacks numbers"},
      {"flf2a$ 3 2x 4 -1 0\n", "line 1: the header lacks numbers"},
      {"flf2a$ 9999999999999999999999 1 4 -1 0\n", "line 1: the header lacks numbers"},
      {"flf2a$ 0 1 1 0 0\n", "line 1: height 0 is out of range"},
      {"flf2a$ 99999999 1 1 0 0\n", "line 1: height 99999999 is out of range"},
      {"flf2a$ 1 1 1 99 0\n", "line 1: old layout 99"},
      {"flf2a$ 1 1 1 0 0 0 70000\n", "line 1: full layout 70000"},
      {"flf2a$ 1 1 1 0 0 7\n", "line 1: print direction 7"},
      {"flf2a$ 1 1 1 0 -5\n", "line 1: a negative count of comment lines"},
      {"flf2a$ 1 1 1 0 5\ncomment\n", "line 3: the file ends inside the comment lines"},
      {"flf2a$ 1 1 1 0 1\ncomment\n", "line 3: the file ends before its first character"},
      {"flf2a$ 2 1 1 0 0\n @\n", "line 3: the file ends inside space (row 2 of 2)"},
      {"flf2a$ 1 1 1 0 0\n" + std::string(1001, 'x') + "@\n", "line 2: space is wider than 1000"},
      {"flf2a$ 1 1 1 0 0\n" + chars + "@\n@\n@\n@\n@\n@\n@\nnot a tag\nx@\n",
       "line 104: a code tag that is not a number"},
      {"flf2a$ 1 1 1 0 0\n" + chars + "@\n@\n@\n@\n@\n@\n@\n0x2603\n",
       "line 105: the file ends inside code 9731"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(FigFont::Read(c.bytes, error)) << c.error;
    // Only the prefix is compared, so messages may go on after it, as "(1 to 1000)" does in the
    // command-line test.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
}

TEST(FigletFontReader, CodeTaggedCharactersAndTheMissingCharacter) {
  std::string font = TinyFont(0, {});
  font += "@\n@\n@\n@\n@\n@\n@\n";          // the German letters, empty
  font += "0x41 LATIN A, again\nA2@\n";     // a later definition wins
  font += "0 the missing character\n?@\n";  // drawn for codes the font lacks
  font += "-2 negative codes are kept apart\nN@\n";
  std::string error;
  auto f = FigFont::Read(font, error);
  ASSERT_TRUE(f) << error;
  // "A" takes the later definition "A2". Byte 1 is a control character and is dropped, and byte
  // 0xE9 has no character, so code 0's "?" is drawn. "z" draws itself.
  EXPECT_EQ(Draw(*f, "A\x01\xe9z"), "A2?z\n");  // control characters are dropped
}

TEST(FigletFontReader, ControlCharactersInAFontNeverReachTheTerminal) {
  // A title-setting sequence and a C1 CSI in Q, a control character as the hard blank in H.
  std::string font = TinyFont(0, {{'Q', "\x1b]2;pwn\x07\xc2\x9b"}, {'H', "h\x7f"}});
  // The first '$' is the header's hard blank, so DEL becomes the hard blank and the DEL in H shows
  // as a blank.
  font.replace(font.find('$'), 1, "\x7f");
  std::string error;
  auto f = FigFont::Read(font, error);
  ASSERT_TRUE(f) << error;
  // ESC, BEL and the two-byte C1 character each become one '?', while the printable characters
  // between them stay.
  EXPECT_EQ(Draw(*f, "QH"), "?]2;pwn??h \n");
}

// A text that is valid UTF-8 is decoded; otherwise each byte is taken as the Latin-1 code of the
// same value, as with F4 90 80 80, which would decode above U+10FFFF.
TEST(FigletText, IsUtf8OrElseLatin1ByteForByte) {
  const struct {
    std::string text;
    std::u32string read;
  } cases[] = {
      {"A\xc3\xa9\xe2\x98\x83", U"A\u00e9\u2603"},
      {"\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
      {"\xf4\x90\x80\x80", U"\u00f4\u0090\u0080\u0080"},  // past the last code point
      {"\xe9t\xe9", U"\u00e9t\u00e9"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeText(c.text), c.read) << c.text;
}

// Control files of our own, each command alone, on a font whose characters draw themselves
// and whose code-tagged ones draw their names.
TEST(FigletControl, TranslatesAndReadsTheTextAsItsCommandsSay) {
  std::string tiny = TinyFont(0, {});
  for (int i = 0; i < 7; ++i) tiny += "@\n";  // the German letters, empty
  tiny += "0x0391\n<Alpha>@\n128\n<128>@\n-252\n<m252>@\n0\n<missing>@\n";
  tiny += "0x4A0062\n<J62>@\n0x422121\n<B2121>@\n0x4C00C4\n<LC4>@\n";
  std::string error;
  const auto font = FigFont::Read(tiny, error);
  ASSERT_TRUE(font) << error;
  const struct Case {
    std::vector<std::string> files;
    std::string text, drawn;
  } cases[] = {
      {{"t a-c x-z\nt \\  _\n65 66\n"}, "abc A", "xyz_B"},
      {{"t a-c x\n"}, "abc", "xyz"},                       // the range's start is enough
      {{"t a b\nt b c\n"}, "ab", "bc"},                    // the first rule that fits
      {{"t a b\nf\nt b c\n"}, "ab", "cc"},                 // a new stage after f
      {{"t a b\n", "t b c\n"}, "a", "c"},                  // and in the next file
      {{"# comment\nq what\n\\0x41 \\0x42\n"}, "A", "A"},  // lines without a command
      {{"t \\t T\nt \\0x61 \\-252\n"}, "\ta", "T<m252>"},  // escapes and codes
      {{"u\n"}, "\xce\x91", "<Alpha>"},
      {{"u\n"}, "\x80y", "<128>y"},            // a sequence that starts wrong
      {{"u\n"}, "\xc3x", "<missing>"},         // the byte after a lead is taken whatever it is
      {{}, "\xce\x91", "<missing><missing>"},  // without u, bytes
      {{"h\n"}, "~~a~xb~{\x01\x02~}c", "~ab<missing>c"},  // HZ: two-byte codes between ~{ and ~}
      {{"b\n"},
       "a\x81\x40"
       "b",
       "a<missing>b"},  // DBCS: a high byte starts a pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FigControl control;
    // Files are added in order to one control, each continuing the stages the earlier ones left.
    for (const std::string& file : c.files) ASSERT_TRUE(control.add(file, error)) << error;
    // Width 200 keeps every drawing on one line.
    EXPECT_EQ(Draw(*font, c.text, {.width = 200, .control = &control}), c.drawn + "\n");
  }
  const struct Refused {
    std::string file, error;
  } refused[] = {
      {"t a\n", "line 1: 't' needs what the character becomes"},
      {"flc2a\nt\n", "line 2: 't' needs a character or a range"},
      {"t z-a A\n", "line 1: a range that runs backwards"},
      {"65\n", "line 1: a code needs what it becomes"},
      {"g 4 94 B\n",
       "line 1: 'g' takes 0-3 and 94, 96 or 94x94 (and a set's letter), or L or R and 0-3"},
  };
  // Unlike the font reader's messages, these errors are compared whole.
  for (const Refused& r : refused) {
    FigControl control;
    EXPECT_FALSE(control.add(r.file, error));
    EXPECT_EQ(error, r.error);
  }
}

// Debian's control files against figlet.
TEST(FigletControl, DrawsAsFigletWithDebiansControlFiles) {
  if (!Output({"figlet", "-v"})) GTEST_SKIP() << "figlet";
  // Latin-1 bytes, UTF-8 letters and ISO 2022 escape sequences switching the character set and
  // back, so each control file's reading and translation shows.
  const std::string text =
      "Hello, World! \xc4\xd6 \xc3\x84\xc3\x96 \xd0\x9f\xd1\x80\xd0\xb8 \x1b(J~\x1b(B~";
  const FigFont font = Load(kDebianFonts / "standard.flf");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kDebianFonts)) {
    if (entry.path().extension() != ".flc") continue;
    ++files;
    std::string error;
    const auto control = LoadFigletControl({entry.path().string()}, {}, error);
    ASSERT_TRUE(control) << error;
    const auto expected =
        Output({"figlet", "-f", "standard", "-C", entry.path().string(), "-w", "1000", text});
    ASSERT_TRUE(expected);
    EXPECT_EQ(Draw(font, text, {.width = 1000, .control = &*control}), *expected)
        << entry.path().filename();
  }
  EXPECT_GT(files, 0);
}

// The command line: what a figlet user types.
class FigletCommand : public ZippedFonts {
 protected:
  // Clears both streams and gives `input` as standard input. `terminal` says whether that input is
  // a terminal, and `columns` is the terminal's width, 0 for none. Returns the exit status.
  int run(std::vector<std::string> args, const std::string& input, bool terminal = false,
          int columns = 0) {
    out_.str("");
    err_.str("");
    std::istringstream in(input);
    return RunBanner(args, dir_ / "none.oxf", {out_, err_, in, terminal, columns});
  }
  std::ostringstream out_, err_;
};

TEST_F(FigletCommand, FindsFontsByFileAndByNameInFolders) {
  std::ofstream(dir_ / "tiny.flf") << TinyFont(0, {{'H', "h!"}});
  EXPECT_EQ(run({"-f", (dir_ / "tiny.flf").string(), "HH"}, ""), 0) << err_.str();
  EXPECT_EQ(out_.str(), "h!h!\n");
  // At width 4 "h! h!" takes 5 columns, so the line breaks at the space.
  EXPECT_EQ(run({"-d", dir_.string(), "-f", "tiny", "-w", "4", "H H"}, ""), 0) << err_.str();
  EXPECT_EQ(out_.str(), "h!\nh!\n");
  // A font that cannot be found and one that fails to read both end with status 1.
  EXPECT_EQ(run({"-f", (dir_ / "nothing.flf").string(), "H"}, ""), 1);
  std::ofstream(dir_ / "bad.flf") << "flf2a$ 0 0 0 0 0\n";
  EXPECT_EQ(run({"-f", (dir_ / "bad.flf").string(), "H"}, ""), 1);
  EXPECT_EQ(err_.str(), "oxbanner: " + (dir_ / "bad.flf").string() +
                            ": line 1: height 0 is out of range (1 to 1000)\n");
}

TEST_F(FigletCommand, TakesTheTerminalsWidthWithT) {
  std::ofstream(dir_ / "tiny.flf") << TinyFont(0, {});
  const std::string font = (dir_ / "tiny.flf").string();
  // "ab cd" is 5 columns, too wide for 4, so it breaks at the space.
  EXPECT_EQ(run({"-f", font, "-t", "ab cd"}, "", false, 4), 0);
  EXPECT_EQ(out_.str(), "ab\ncd\n");
  EXPECT_EQ(run({"-f", font, "-t", "ab cd"}, "", false, 0), 0);  // no terminal: 80 columns
  EXPECT_EQ(out_.str(), "ab cd\n");
}

TEST_F(FigletCommand, TextComesFromArgumentsOrStandardInputLineByLine) {
  std::ofstream(dir_ / "tiny.flf") << TinyFont(0, {});
  const std::string font = (dir_ / "tiny.flf").string();
  // Each line read from standard input is drawn as its own banner.
  EXPECT_EQ(run({"-f", font}, "ab\ncd\n"), 0);
  EXPECT_EQ(out_.str(), "ab\ncd\n");
  EXPECT_EQ(run({"--quiet", "-f", font, "--", "-k"}, ""), 0);  // after --, words are text
  EXPECT_EQ(out_.str(), "-k\n");
  // With standard input a terminal and no text, status 2 and the usage follow the error.
  EXPECT_EQ(run({"-f", font}, "", true), 2);  // nothing to read from a terminal
  EXPECT_EQ(err_.str().substr(0, 33), "oxbanner: no text (give TEXT, or ");
  EXPECT_NE(err_.str().find("Usage: oxbanner"), std::string::npos);
  // An empty, non-terminal standard input is also an error with status 2.
  EXPECT_EQ(run({"-f", font}, ""), 2);
  EXPECT_EQ(run({}, "", true), 2);  // library fonts too
  EXPECT_EQ(run({"--help"}, ""), 0);
  EXPECT_NE(out_.str().find("--quiet"), std::string::npos);
  EXPECT_NE(out_.str().find("  --  "), std::string::npos);
}

TEST_F(FigletCommand, FilesHoldCodePage437WithQuestionMarksForTheRest) {
  std::ofstream(dir_ / "tiny.tlf") << "tlf2a$ 1 1 8 -1 0\n"
                                   << [] {
                                        std::string chars = TinyFont(0, {{'H', "\u2588\u2603"}});
                                        return chars.substr(chars.find('\n') + 1);
                                      }();
  const std::string font = (dir_ / "tiny.tlf").string();
  EXPECT_EQ(run({"-f", font, "HH"}, ""), 0);
  EXPECT_EQ(out_.str(), "\u2588\u2603\u2588\u2603\n");  // the terminal keeps every character
  // Writing to a .txt file uses code page 437 bytes and CR LF line ends, so each H's second
  // character becomes '?' and the warning counts both.
  EXPECT_EQ(run({"-f", font, "-o", (dir_ / "a.txt").string(), "HH"}, ""), 0);
  EXPECT_EQ(err_.str(), "oxbanner: 2 characters have no code page 437 form; written as ?\n");
  std::ifstream txt(dir_ / "a.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(txt), {}), "\xdb?\xdb?\r\n");
  EXPECT_EQ(run({"-f", font, "-o", (dir_ / "a.bin").string(), "H"}, ""), 0);
  EXPECT_EQ(fs::file_size(dir_ / "a.bin"), 160u);
  // --quiet leaves the error stream empty while the file is still written.
  EXPECT_EQ(run({"-f", font, "--quiet", "-o", (dir_ / "a.ans").string(), "H"}, ""), 0);
  EXPECT_EQ(err_.str(), "");
  EXPECT_TRUE(fs::exists(dir_ / "a.ans"));
}

}  // namespace
}  // namespace oxbanner
