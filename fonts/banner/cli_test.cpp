/*
 * Runs the oxbanner command end to end against a library built fresh for each test. SetUp turns
 * the font source text into two fonts with ReadFontSource, then writes them with AppendFonts into
 * lib.oxf in a folder named after the process. run() clears both captured streams, feeds the given
 * standard input and calls RunBanner with that library as the default, so each check sees only its
 * own call's output. The tests cover terminal output, listing, missing symbols, output files by
 * extension, PNG through ansilove, help and refused command lines, and FIGlet import and export.
 */
#include "fonts/banner/cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fonts/banner/font_source.h"
#include "fonts/banner/library_writer.h"

namespace oxbanner {
namespace {

namespace fs = std::filesystem;

// Font BOX is a block font with spacing 1 and font GLOW a colour font with spacing 0, as the
// listing test shows; each symbol row is written between bars.
constexpr const char* kSource = R"(font BOX block 1
char H
|█ █|
|███|
|█ █|
char i
|█|
|█|
|█|
font GLOW color 0
char H
|▓|
:|E|
;|1|
)";

// A library of two fonts in a folder of its own.
class BannerCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test runs that overlap apart, and remove_all clears
    // what an interrupted run left.
    dir_ = fs::temp_directory_path() / ("oxbanner-cli-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string error;
    auto fonts = ReadFontSource(kSource, error);
    ASSERT_TRUE(fonts) << error;
    ASSERT_TRUE(AppendFonts(dir_ / "lib.oxf", *fonts, error)) << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The streams are emptied first because the fixture's out_ and err_ are reused by every call
  // within a test.
  int run(std::vector<std::string> args, const std::string& input = "") {
    out_.str("");
    err_.str("");
    std::istringstream in(input);
    return RunBanner(args, dir_ / "lib.oxf", {out_, err_, in});
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(BannerCommand, WritesTheBannerToTheTerminal) {
  EXPECT_EQ(run({"Hi", "H"}), 0);
  // A space is half the average letter wide (1 column here), with a blank on each side.
  EXPECT_EQ(out_.str(), "█ █ █   █ █\n███ █   ███\n█ █ █   █ █\n");
  EXPECT_EQ(err_.str(), "");
  // GLOW has spacing 0, so "HH" from standard input prints with no blank between, and --plain
  // leaves out the colour sequences.
  EXPECT_EQ(run({"-f", "glow", "--plain"}, "HH\n"), 0);  // the text from standard input
  EXPECT_EQ(out_.str(), "▓▓\n");
  EXPECT_EQ(run({"-f", "glow", "H"}), 0);
  // Without --plain, the colour symbol is wrapped in an SGR sequence and a reset.
  EXPECT_EQ(out_.str(), "\x1B[0;93;44m▓\x1B[0m\n");
}

TEST_F(BannerCommand, ListsTheFontsOfALibrary) {
  EXPECT_EQ(run({"--list", "-l", path("lib.oxf")}), 0);
  EXPECT_EQ(out_.str(),
            "BOX           block   spacing 1  H i\n"
            "GLOW          color   spacing 0  H\n");
}

TEST_F(BannerCommand, AMissingCharacterIsLeftOutWithAWarning) {
  // 'x', '?' and the snowman have no symbol in BOX: the two H are printed with their one blank
  // between them, and the warning names the missing characters in the order they appear.
  EXPECT_EQ(run({"HxH?☃"}), 0);
  EXPECT_EQ(out_.str(), "█ █ █ █\n███ ███\n█ █ █ █\n");
  EXPECT_EQ(err_.str(), "oxbanner: font BOX has no symbol for x?☃ (left out)\n");
}

TEST_F(BannerCommand, WritesFilesByTheirExtension) {
  EXPECT_EQ(run({"-o", path("a.txt"), "Hi"}), 0);
  // Without --utf8, a .txt file holds one byte per cell and CRLF line ends; with --utf8 it holds
  // UTF-8 and LF.
  EXPECT_EQ(file("a.txt"), "\xDB \xDB \xDB\r\n\xDB\xDB\xDB \xDB\r\n\xDB \xDB \xDB\r\n");
  EXPECT_EQ(run({"--utf8", "-o", path("b.txt"), "i"}), 0);
  EXPECT_EQ(file("b.txt"), "█\n█\n█\n");
  EXPECT_EQ(run({"-o", path("c.bin"), "H"}), 0);
  // A .bin file is 3 rows of 160 bytes each for a banner that is only 3 columns wide.
  EXPECT_EQ(file("c.bin").size(), 3u * 160);
  EXPECT_EQ(run({"-o", path("d.ans"), "H"}), 0);
  // The last 128 bytes of a .ans file form a SAUCE record, which opens with "SAUCE00".
  EXPECT_EQ(file("d.ans").substr(file("d.ans").size() - 128, 7), "SAUCE00");
  // An unknown extension fails with exit code 1 and a message that names the formats that are
  // accepted.
  EXPECT_EQ(run({"-o", path("e.doc"), "H"}), 1);
  EXPECT_EQ(err_.str(), "oxbanner: cannot write " + path("e.doc") +
                            ": the extension says no format (.ans, .bin, .txt, .png)\n");
}

TEST_F(BannerCommand, APngNeedsAnsilove) {
  const std::string saved = getenv("PATH") ? getenv("PATH") : "";
  // With PATH set to the test folder, ansilove cannot be found; PATH is put back right after the
  // call, before anything else runs.
  setenv("PATH", dir_.c_str(), 1);
  EXPECT_EQ(run({"-o", path("a.png"), "H"}), 1);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(err_.str(), "oxbanner: cannot write " + path("a.png") +
                            ": the ansilove program is not installed (Debian package ansilove)\n");
  // The refused PNG leaves no file behind.
  EXPECT_FALSE(fs::exists(dir_ / "a.png"));
  // The rest needs the real program, so it is skipped where ansilove is not installed.
  if (std::system("command -v ansilove >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ansilove";
  EXPECT_EQ(run({"-f", "glow", "-o", path("b.png"), "HH"}), 0) << err_.str();
  EXPECT_EQ(file("b.png").substr(1, 3), "PNG");
}

// Misuse of the command line exits with 2 and appends the usage text, while failures at run time
// exit with 1 and carry no usage.
TEST_F(BannerCommand, HelpVersionAndRefusedCommandLines) {
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_EQ(out_.str(), "oxbanner (Ornatex companions) " OX_VERSION "\n");
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(out_.str().rfind("Usage: oxbanner", 0), 0u);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string first_line;
  } cases[] = {
      {{"--frobnicate"}, 2, "oxbanner: unknown option '--frobnicate'"},
      {{"-w", "wide", "H"}, 2, "oxbanner: '-w' takes a width, not 'wide'"},
      {{"-f"}, 2, "oxbanner: '-f' needs a value"},
      {{"--import-figlet", "x.flf"}, 2, "oxbanner: '--import-figlet' needs '-l LIBRARY'"},
      {{"--export-figlet", "a", "b"}, 2, "oxbanner: '--export-figlet' takes LIBRARY FONT OUT"},
      {{"-f", "nope", "H"},
       1,
       "oxbanner: no font nope in " + path("lib.oxf") + " (oxbanner --list shows them)"},
      {{"-l", path("none.oxf"), "H"}, 1, "oxbanner: cannot open " + path("none.oxf")},
      {{"--import-figlet", path("none.flf"), "-l", path("lib.oxf")},
       1,
       "oxbanner: cannot open " + path("none.flf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    EXPECT_EQ(run(c.args), c.code);
    // Only the first line of standard error is compared, since a code-2 error also carries the
    // usage text.
    EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')), c.first_line);
    if (c.code == 2) {
      EXPECT_NE(err_.str().find("\nUsage: oxbanner"), std::string::npos);
    }
  }
}

TEST_F(BannerCommand, ImportsAndExportsFigletFonts) {
  // The FIGlet font has height 1 and one line per character from 32 to 126, ending in "@@"; only
  // 'Q' has content, so the import reports one symbol.
  std::string flf = "flf2a$ 1 1 3 -1 0\n";
  for (int c = 32; c <= 126; ++c) flf += (c == 'Q' ? "qq" : "") + std::string("@@\n");
  std::ofstream(dir_ / "tiny.flf", std::ios::trunc) << flf;
  EXPECT_EQ(run({"--import-figlet", path("tiny.flf"), "-l", path("lib.oxf"), "--name", "Tiny"}), 0)
      << err_.str();
  EXPECT_EQ(out_.str(), "font Tiny (1 symbols) added to " + path("lib.oxf") + "\n");
  // Font names are matched without regard to case: "tiny" finds Tiny and "box" finds BOX.
  EXPECT_EQ(run({"-f", "tiny", "QQ"}), 0);
  EXPECT_EQ(out_.str(), "qqqq\n");
  EXPECT_EQ(run({"--export-figlet", path("lib.oxf"), "box", path("box.tlf")}), 0) << err_.str();
  EXPECT_EQ(file("box.tlf").rfind("tlf2a", 0), 0u);
  // Exporting to a .txt name is refused with exit code 1.
  EXPECT_EQ(run({"--export-figlet", path("lib.oxf"), "box", path("box.txt")}), 1);
}

}  // namespace
}  // namespace oxbanner
