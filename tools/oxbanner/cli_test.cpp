#include "tools/oxbanner/cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/oxbanner/font_source.h"
#include "tools/oxbanner/library_writer.h"
#include "tools/oxbanner/output.h"
#include "tools/oxbanner/output_file.h"
#include "tools/oxbanner/test_files.h"

namespace oxbanner {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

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

// A FIGlet font of one row whose only visible symbol is Q ("qq").
std::string TinyFiglet() {
  std::string flf = "flf2a$ 1 1 3 -1 0\n";
  for (int c = 32; c <= 126; ++c) flf += (c == 'Q' ? "qq" : "") + std::string("@@\n");
  return flf;
}

// A library of two fonts in a folder of its own.
class BannerCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("oxbanner-cli-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string error;
    auto fonts = ReadFontSource(kSource, error);
    ASSERT_TRUE(fonts) << error;
    ASSERT_TRUE(AppendFonts(dir_ / "lib.oxf", *fonts, error)) << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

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
  EXPECT_EQ(run({"-f", "glow", "--plain"}, "HH\n"), 0);  // the text from standard input
  EXPECT_EQ(out_.str(), "▓▓\n");
  EXPECT_EQ(run({"-f", "glow", "H"}), 0);
  EXPECT_EQ(out_.str(), "\x1B[0;93;44m▓\x1B[0m\n");
}

TEST_F(BannerCommand, ListsTheFontsOfALibrary) {
  EXPECT_EQ(run({"--list", "-l", path("lib.oxf")}), 0);
  EXPECT_EQ(out_.str(),
            "BOX           block   spacing 1  H i\n"
            "GLOW          color   spacing 0  H\n");
}

TEST_F(BannerCommand, AMissingCharacterIsLeftOutWithAWarning) {
  EXPECT_EQ(run({"HxH?☃"}), 0);
  EXPECT_EQ(out_.str(), "█ █ █ █\n███ ███\n█ █ █ █\n");
  EXPECT_EQ(err_.str(), "oxbanner: font BOX has no symbol for x?☃ (left out)\n");
}

TEST_F(BannerCommand, WritesFilesByTheirExtension) {
  EXPECT_EQ(run({"-o", path("a.txt"), "Hi"}), 0);
  EXPECT_EQ(file("a.txt"), "\xDB \xDB \xDB\r\n\xDB\xDB\xDB \xDB\r\n\xDB \xDB \xDB\r\n");
  EXPECT_EQ(run({"--utf8", "-o", path("b.txt"), "i"}), 0);
  EXPECT_EQ(file("b.txt"), "█\n█\n█\n");
  EXPECT_EQ(run({"-o", path("c.bin"), "H"}), 0);
  EXPECT_EQ(file("c.bin").size(), 3u * 160);
  EXPECT_EQ(run({"-o", path("d.ans"), "H"}), 0);
  EXPECT_EQ(file("d.ans").substr(file("d.ans").size() - 128, 7), "SAUCE00");
  EXPECT_EQ(run({"-o", path("e.doc"), "H"}), 1);
  EXPECT_EQ(err_.str(), "oxbanner: cannot write " + path("e.doc") +
                            ": the extension says no format (.ans, .bin, .txt, .html, .png)\n");
}

// The picture of a banner is drawn in-process: the very PNG the ansilove program draws of the
// .ans file (where it is installed to compare), wider than its 80 columns for a wider banner,
// without a blank line between the rows.
TEST_F(BannerCommand, WritesThePngTheAnsiloveProgramDrawsOfTheAnsFile) {
  const auto be32 = [](const std::string& png, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(png[at + i]);
    return v;
  };
  constexpr size_t kWidthAt = 16, kHeightAt = 20;  // in the IHDR chunk
  EXPECT_EQ(run({"-f", "glow", "-o", path("b.png"), "HH"}), 0) << err_.str();
  const std::string png = file("b.png");
  ASSERT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(be32(png, kWidthAt), 80u * 8);
  EXPECT_EQ(be32(png, kHeightAt), 16u);
  EXPECT_EQ(run({"-w", "0", "-o", path("wide.png"), std::string(30, 'H')}), 0) << err_.str();
  // 3 columns and a blank a letter, and a column to spare.
  EXPECT_EQ(be32(file("wide.png"), kWidthAt), 30u * 4 * 8);
  EXPECT_EQ(be32(file("wide.png"), kHeightAt), 3u * 16);
  if (std::system("command -v ansilove >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ansilove";
  EXPECT_EQ(run({"-f", "glow", "-o", path("b.ans"), "HH"}), 0) << err_.str();
  ASSERT_EQ(
      std::system(
          ("ansilove -q -o " + path("ref.png") + " " + path("b.ans") + " >/dev/null 2>&1").c_str()),
      0);
  EXPECT_EQ(file("b.png"), file("ref.png"));
}

// oxbanner starts without the picture libraries: libansilove and the thirty image libraries
// under it are loaded by the first picture, so a banner for the terminal never maps them.
TEST_F(BannerCommand, StartsWithoutThePictureLibraries) {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "oxbanner";
  if (!fs::exists(program)) GTEST_SKIP() << "oxbanner is not built";
  // The libraries the loader maps at the start, as ldd lists them.
  std::string start;
  if (FILE* p = popen(("LD_TRACE_LOADED_OBJECTS=1 " + program.string()).c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) start.append(buffer, n);
    pclose(p);
  }
  EXPECT_NE(start.find("libc.so"), std::string::npos) << start;
  EXPECT_EQ(start.find("libansilove"), std::string::npos) << start;
  EXPECT_EQ(start.find("libgd"), std::string::npos) << start;
}

// A FIGlet font of one row that draws every character as itself.
std::string PlainFiglet(const std::string& header = "flf2a$ 1 1 3 -1 0") {
  std::string flf = header + "\n";
  for (int c = 32; c <= 126; ++c) flf += std::string(1, static_cast<char>(c)) + "@@\n";
  return flf;
}

TEST_F(BannerCommand, AGalleryShowsEachFontInItselfBelowItsName) {
  fs::create_directory(dir_ / "fonts");
  testing::WriteAll(dir_ / "fonts" / "beta.flf", PlainFiglet());
  testing::WriteAll(dir_ / "fonts" / "Alpha.tlf", PlainFiglet("tlf2a$ 1 1 3 -1 0"));
  testing::WriteAll(dir_ / "fonts" / "broken.flf", "flf2a$ 0 0 0 0 0\n");
  testing::WriteAll(dir_ / "fonts" / "notes.txt", "not a font");
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      // The library's fonts in order, each drawing the text; a font lacking a letter says so.
      {{"--gallery", "--plain", "Hi"},
       "BOX\n█ █ █\n███ █\n█ █ █\n\nGLOW\n▓\n",
       "oxbanner: font GLOW has no symbol for i (left out)\n"},
      // A folder's FIGlet and TOIlet fonts by file name, each drawing its own name; a font
      // that cannot be read is left out.
      {{"--gallery", "-d", path("fonts")},
       "Alpha\nAlpha\n\nbeta\nbeta\n",
       "oxbanner: " + path("fonts/broken.flf") +
           ": line 1: height 0 is out of range (1 to 1000) (left out)\n"},
      {{"--gallery", "-d", path("none")},
       "",
       "oxbanner: cannot read the folder " + path("none") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run(c.args), c.err.empty() || !c.out.empty() ? 0 : 1);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(err_.str(), c.err);
  }
  // Files: the names in plain text, the banners in their colours.
  EXPECT_EQ(run({"--gallery", "--quiet", "-o", path("g.txt"), "Hi"}), 0);
  EXPECT_EQ(file("g.txt"),
            "BOX\r\n\xDB \xDB \xDB\r\n\xDB\xDB\xDB \xDB\r\n\xDB \xDB \xDB\r\n\r\nGLOW\r\n\xB2\r\n");
  EXPECT_EQ(run({"--gallery", "--quiet", "-o", path("g.html"), "H"}), 0);
  const std::string html = file("g.html");
  EXPECT_NE(html.find("<pre>BOX\n█ █\n███\n█ █\n\nGLOW\n"
                      "<span style=\"color:#ffff55;background:#0000aa\">▓</span>\n</pre>"),
            std::string::npos)
      << html;
}

// The picture of the gallery holds every row and column: 8 x 16 pixels a cell, and a column to
// spare on a page the rows fill (libansilove would start a blank line after each full row).
TEST_F(BannerCommand, AGalleryPngShowsEveryRowAndColumn) {
  EXPECT_EQ(run({"--gallery", "--quiet", "-o", path("g.ans"), "HiH", "H"}), 0) << err_.str();
  EXPECT_EQ(run({"--gallery", "--quiet", "-o", path("g.png"), "HiH", "H"}), 0) << err_.str();
  const std::string ans = file("g.ans"), png = file("g.png");
  auto le16 = [&](size_t at) {
    return static_cast<uint8_t>(ans[at]) | static_cast<uint8_t>(ans[at + 1]) << 8;
  };
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(png[at + i]);
    return v;
  };
  const size_t record = ans.size() - sauce::kSize;
  // The names, BOX's three rows, a blank row between the fonts and GLOW's one, on a page of
  // 80 columns.
  EXPECT_EQ(le16(record + sauce::kWidth), 80);
  EXPECT_EQ(le16(record + sauce::kRows), 1 + 3 + 1 + 1 + 1);
  constexpr size_t kIhdrWidth = 16, kIhdrHeight = 20;  // after the signature and chunk header
  ASSERT_GT(png.size(), kIhdrHeight + 4);
  EXPECT_EQ(be32(kIhdrWidth), 8u * (le16(record + sauce::kWidth) + 1));
  EXPECT_EQ(be32(kIhdrHeight), 16u * le16(record + sauce::kRows));
}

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
    EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')), c.first_line);
    if (c.code == 2) {
      EXPECT_NE(err_.str().find("\nUsage: oxbanner"), std::string::npos);
    }
  }
}

TEST_F(BannerCommand, ImportsAndExportsFigletFonts) {
  testing::WriteAll(dir_ / "tiny.flf", TinyFiglet());
  EXPECT_EQ(run({"--import-figlet", path("tiny.flf"), "-l", path("lib.oxf"), "--name", "Tiny"}), 0)
      << err_.str();
  EXPECT_EQ(out_.str(), "font Tiny (1 symbols) added to " + path("lib.oxf") + "\n");
  EXPECT_EQ(run({"-f", "tiny", "QQ"}), 0);
  EXPECT_EQ(out_.str(), "qqqq\n");
  EXPECT_EQ(run({"--export-figlet", path("lib.oxf"), "box", path("box.tlf")}), 0) << err_.str();
  EXPECT_EQ(file("box.tlf").rfind("tlf2a", 0), 0u);
  EXPECT_EQ(run({"--export-figlet", path("lib.oxf"), "box", path("box.txt")}), 1);
}

TEST_F(BannerCommand, AFigletFontNamedByPathMayComeThroughAPipeButNotBeAFolder) {
  // As `-f <(zcat tiny.flf.gz)` hands it over: the font is read from the pipe's other end.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string font = TinyFiglet();
  ASSERT_EQ(write(ends[1], font.data(), font.size()), static_cast<ssize_t>(font.size()));
  close(ends[1]);
  EXPECT_EQ(run({"-f", "/dev/fd/" + std::to_string(ends[0]), "Q"}), 0) << err_.str();
  close(ends[0]);
  EXPECT_EQ(out_.str(), "qq\n");
  fs::create_directories(dir_ / "folder.flf");
  EXPECT_EQ(run({"-f", path("folder.flf"), "Q"}), 1);
  EXPECT_EQ(err_.str(), "oxbanner: cannot open " + path("folder.flf") + "\n");
}

TEST_F(BannerCommand, NamesAreShownWithControlCharactersEscaped) {
  SymbolGrid x;
  x.rows.push_back({{{'#'}}, false});
  std::string error;
  // A title-setting sequence, and code page 437 bytes that are C1 controls in Latin-1.
  ASSERT_TRUE(AppendFonts(dir_ / "lib.oxf",
                          {NewFont{"\x1B]2;pwn\x07", oxfonts::kBlockFont, 1, {{'X', x}}},
                           NewFont{"\x90T\x9B", oxfonts::kBlockFont, 1, {{'X', x}}}},
                          error))
      << error;
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;
  } cases[] = {
      {{"--list"},
       0,
       "BOX           block   spacing 1  H i\n"
       "GLOW          color   spacing 0  H\n"
       "\\x1b]2;pwn\\x07  block   spacing 1  X\n"
       "ÉT¢           block   spacing 1  X\n",
       ""},
      {{"-f", "\x1B]2;pwn\x07", "Xq"},
       0,
       "#\n",
       "oxbanner: font \\x1b]2;pwn\\x07 has no symbol for q (left out)\n"},
      {{"-f", "\x1B[2J", "X"},
       1,
       "",
       "oxbanner: no font \\x1b[2J in " + path("lib.oxf") + " (oxbanner --list shows them)\n"},
      {{"-f", "\x90t\x9b", "-o", path("\x1B[2J.doc"), "X"},
       1,
       "",
       "oxbanner: cannot write " + path("\\x1b[2J.doc") +
           ": the extension says no format (.ans, .bin, .txt, .html, .png)\n"},
      {{"--nope\x9B\xC2\x9B"}, 2, "", "oxbanner: unknown option '--nope\\x9b\\xc2\\x9b'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run(c.args), c.code);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(err_.str().substr(0, err_.str().find("Usage:")), c.err);
  }
}

TEST_F(BannerCommand, ALibraryCutShortIsReadUpToItsLastWholeFont) {
  const std::string whole = file("lib.oxf");
  std::string error;
  const auto fonts = ReadLibrary(dir_ / "lib.oxf", error);
  ASSERT_TRUE(fonts) << error;
  const size_t second = oxfonts::kFirstFontPosition + oxfonts::kHeaderSize +
                        fonts->front().data.size();  // GLOW's header
  ASSERT_EQ(whole.substr(second, oxfonts::kHeaderKeySize), "\x55\xAA\x00\xFF"s);
  const std::string cut_in_font_2 =
      "oxbanner: " + path("lib.oxf") + ": the library ends inside font 2, which is left out\n";
  struct Case {
    size_t length;
    std::string out, err;
  } cases[] = {
      {whole.size() - 1, "BOX           block   spacing 1  H i\n", cut_in_font_2},
      {second + oxfonts::kHeaderSize, "BOX           block   spacing 1  H i\n", cut_in_font_2},
      {second + oxfonts::kHeaderSize - 1, "BOX           block   spacing 1  H i\n", cut_in_font_2},
      {second + 1, "BOX           block   spacing 1  H i\n", cut_in_font_2},
      {second, "BOX           block   spacing 1  H i\n", ""},
      {oxfonts::kFirstFontPosition + 100, "",
       "oxbanner: " + path("lib.oxf") + ": the library ends inside font 1, which is left out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    testing::WriteAll(dir_ / "lib.oxf", whole.substr(0, c.length));
    EXPECT_EQ(run({"--list"}), 0);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(err_.str(), c.err);
  }
  // The banner is drawn with the whole fonts.
  testing::WriteAll(dir_ / "lib.oxf", whole.substr(0, whole.size() - 1));
  EXPECT_EQ(run({"i"}), 0);
  EXPECT_EQ(out_.str(), "█\n█\n█\n");

  // An import writes the library with the font editor's code: a font whose data was cut keeps
  // its place, its missing end blank; a header cut short is refused and nothing changes.
  testing::WriteAll(dir_ / "tiny.flf", TinyFiglet());
  const std::vector<std::string> import = {"--import-figlet", path("tiny.flf"), "-l",
                                           path("lib.oxf")};
  EXPECT_EQ(run(import), 0);
  EXPECT_EQ(err_.str(), "oxbanner: " + path("lib.oxf") + ": the library ends inside font 2\n");
  EXPECT_EQ(run({"--list"}), 0);
  EXPECT_EQ(out_.str(),
            "BOX           block   spacing 1  H i\n"
            "GLOW          color   spacing 0  H\n"
            "TINY          block   spacing 0  Q\n");
  const std::string header_cut = whole.substr(0, second + 1);
  testing::WriteAll(dir_ / "lib.oxf", header_cut);
  EXPECT_EQ(run(import), 1);
  EXPECT_EQ(file("lib.oxf"), header_cut);
}

TEST_F(BannerCommand, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  testing::WriteAll(dir_ / "victim", "precious");
  const std::vector<std::string> commands[] = {
      {"-o", path("x.ans"), "Hi"},
      {"-o", path("x.txt"), "Hi"},
      {"--export-figlet", path("lib.oxf"), "box", path("x.flf")},
  };
  for (const auto& args : commands) {
    const fs::path out = args[args.size() == 3 ? 1 : 3];
    SCOPED_TRACE(out.string());
    fs::create_symlink(dir_ / "victim",
                       out.string() + std::string(kTempMark) + std::to_string(getpid()));
    EXPECT_EQ(run(args), 0) << err_.str();
    EXPECT_EQ(file("victim"), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
    EXPECT_NE(file(out.filename().string()), "");
  }
}

// Every command that writes, on a disk that fills up and under a cap on file size (a write
// fault): the command fails, the file it wrote is as it was, and no temporary file is left.
TEST_F(BannerCommand, AFailedWriteLeavesNoTemporaryFile) {
  const fs::path disk = dir_ / "disk", capped = dir_ / "capped";
  fs::create_directory(disk);
  fs::create_directory(capped);
  struct SmallDisk {
    const fs::path& at;
    const bool mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
    ~SmallDisk() {
      if (mounted) umount2(at.c_str(), MNT_DETACH);
    }
  } small_disk{disk};
  const bool mounted = small_disk.mounted;
  testing::WriteAll(dir_ / "tiny.flf", TinyFiglet());
  const std::vector<std::string> commands[] = {
      {"-w", "0", "-o", "x.ans", std::string(100, 'H')},
      {"--export-figlet", "lib.oxf", "box", "x.flf"},
      {"--import-figlet", path("tiny.flf"), "-l", "lib.oxf"},
  };
  for (const bool full_disk : {false, true}) {
    if (full_disk && !mounted) {
      std::cerr << "no full disk cases: a small tmpfs cannot be mounted here\n";
      continue;
    }
    const fs::path folder = full_disk ? disk : capped;
    for (std::vector<std::string> args : commands) {
      SCOPED_TRACE(args[0] + (full_disk ? " on a full disk" : " under a file size cap"));
      fs::copy_file(dir_ / "lib.oxf", folder / "lib.oxf", fs::copy_options::overwrite_existing);
      for (std::string& a : args) {
        if (a == "x.ans" || a == "x.flf" || a == "lib.oxf") a = (folder / a).string();
      }
      const std::string library = testing::ReadAll(folder / "lib.oxf");
      std::vector<std::string> before = testing::TempFolder::namesIn(folder);
      int code = 0;
      if (full_disk) {
        // The rest of the disk is taken.
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) {
        }
        filler.close();
        before = testing::TempFolder::namesIn(folder);
        code = run(args);
        fs::remove(disk / "filler");
        std::erase(before, "filler");
      } else {
        testing::FileSizeCap cap(library.size() + 16);
        code = run(args);
      }
      EXPECT_EQ(code, 1);
      EXPECT_EQ(err_.str().substr(0, 10), "oxbanner: ");
      EXPECT_EQ(testing::TempFolder::namesIn(folder), before);
      EXPECT_EQ(testing::ReadAll(folder / "lib.oxf"), library);
    }
  }
}

}  // namespace
}  // namespace oxbanner
