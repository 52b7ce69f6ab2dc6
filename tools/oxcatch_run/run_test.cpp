// oxcatch-run as a user runs it: in a terminal (a pseudo-terminal of 80 x 25 the test holds),
// around a program that draws a known coloured screen, with the capture options on its command
// line and the hot key typed. The files it writes are read back and decoded independently.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/cp437.h"

namespace {

namespace fs = std::filesystem;
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr size_t kNativeHeaderBytes = 366;
const std::string kRun = OX_BIN_DIR "/oxcatch-run";
const std::string kPaint = OX_BIN_DIR "/oxcatch_run_paint";

// The screen the paint program draws. Attributes by legend: '.' grey on black; '0'-'9' and
// 'a'-'f' that colour on black; upper-case letters grey on a background (K black, R red,
// G green, Y brown, B blue, M magenta, C cyan, W grey); '#' bright yellow on blue; '!' blinking
// grey; 'v' black on grey.
const std::vector<std::pair<std::string, std::string>> kExpected = {
    {"Plain text", ".........."},
    {"ABCDEFGHabcdefgh", "042615378cae9dbf"},
    {"01234567", "KRGYBMCW"},
    {"┌─┐│└┘╔═╗║╚╝░▒▓█", "################"},
    {"RYBb", "4e#f"},
    {"?KVg", ".!v."},
    {"size 80x25", ".........."},
};
const std::pair<std::string, std::string> kLastRow = {"READY", "22222"};

uint8_t legend(char c) {
  static const std::map<char, uint8_t> kBackgrounds = {
      {'K', 0x07}, {'R', 0x47}, {'G', 0x27}, {'Y', 0x67}, {'B', 0x17}, {'M', 0x57},
      {'C', 0x37}, {'W', 0x77}, {'#', 0x1E}, {'!', 0x87}, {'v', 0x70}, {'.', 0x07}};
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return kBackgrounds.at(c);
}

std::vector<uint16_t> expectedCells() {
  std::vector<uint16_t> cells(kColumns * kRows, 0x0720);
  auto put = [&](int row, const std::pair<std::string, std::string>& line) {
    const std::string text = pc::cp437::fromUtf8(line.first);
    for (size_t c = 0; c < text.size(); ++c) {
      cells[row * kColumns + c] =
          static_cast<uint16_t>(uint8_t(text[c]) | legend(line.second[c]) << 8);
    }
  };
  for (size_t r = 0; r < kExpected.size(); ++r) put(static_cast<int>(r), kExpected[r]);
  put(kRows - 1, kLastRow);
  return cells;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint16_t> cellsOf(std::string_view bytes) {
  std::vector<uint16_t> cells(bytes.size() / 2);
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i] = static_cast<uint16_t>(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  }
  return cells;
}

// An ANSI decoder of its own: the sequences a DOS ANSI driver knows, onto an 80 x 25 screen.
std::vector<uint16_t> decodeAnsi(const std::string& ans) {
  static const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::vector<uint16_t> cells(kColumns * kRows, 0x0720);
  int row = 0, col = 0;
  uint8_t attr = 0x07;
  for (size_t i = 0; i < ans.size(); ++i) {
    const char c = ans[i];
    if (c == '\x1b' && i + 1 < ans.size() && ans[i + 1] == '[') {
      size_t end = i + 2;
      while (end < ans.size() && !std::isalpha(static_cast<unsigned char>(ans[end]))) ++end;
      const std::string params = ans.substr(i + 2, end - i - 2);
      std::vector<int> n;
      std::stringstream ss(params);
      for (std::string p; std::getline(ss, p, ';');) n.push_back(p.empty() ? 0 : std::stoi(p));
      if (n.empty()) n.push_back(0);
      switch (ans[end]) {
        case 'm':
          for (int v : n) {
            if (v == 0)
              attr = 0x07;
            else if (v == 1)
              attr |= 0x08;
            else if (v == 5)
              attr |= 0x80;
            else if (v >= 30 && v <= 37)
              attr = uint8_t((attr & 0xF8) | kPcOfAnsi[v - 30]);
            else if (v >= 40 && v <= 47)
              attr = uint8_t((attr & 0x8F) | kPcOfAnsi[v - 40] << 4);
          }
          break;
        case 'H':
          row = n[0] - 1;
          col = n.size() > 1 ? n[1] - 1 : 0;
          break;
        case 'J':
          std::fill(cells.begin(), cells.end(), uint16_t(0x20 | attr << 8));
          break;
        default:
          break;  // K at the very end clears nothing that was drawn
      }
      i = end;
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      ++row;
    } else if (row < kRows && col < kColumns) {
      cells[row * kColumns + col++] = static_cast<uint16_t>(uint8_t(c) | attr << 8);
    }
  }
  return cells;
}

// The expected screen as the ASCII file has it: rows cut after their last character that is
// not a blank on black.
std::string expectedAscii() {
  std::string out;
  const std::vector<uint16_t> cells = expectedCells();
  for (int r = 0; r < kRows; ++r) {
    int kept = 0;
    for (int c = 0; c < kColumns; ++c) {
      if (cells[r * kColumns + c] & 0x70DF) kept = c + 1;
    }
    for (int c = 0; c < kept; ++c) out += static_cast<char>(cells[r * kColumns + c] & 0xFF);
    out += "\r\n";
  }
  return out;
}

class Dir {
 public:
  Dir() {
    char name[] = "/tmp/oxcatch_run_testXXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~Dir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// oxcatch-run started in a terminal the test holds both sides of.
class Terminal {
 public:
  explicit Terminal(const std::vector<std::string>& args) {
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kColumns;
    int slave = -1;
    EXPECT_EQ(::openpty(&master_, &slave, nullptr, nullptr, &ws), 0);
    slave_ = slave;
    ::tcgetattr(slave_, &before_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      std::vector<char*> argv{const_cast<char*>(kRun.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(99);
    }
  }
  ~Terminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  // Reads what the terminal shows until the condition holds; false after a few seconds.
  template <typename Condition>
  bool readUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) shown_.append(buf, static_cast<size_t>(n));
      }
    }
    return true;
  }
  bool readUntilShown(const std::string& text) {
    return readUntil([&] { return shown_.find(text) != std::string::npos; });
  }
  void type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // The exit status once oxcatch-run has ended.
  int exitStatus() {
    int status = 0;
    readUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void signal(int s) { ::kill(pid_, s); }
  void resize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }
  bool restored() const {
    termios after{};
    ::tcgetattr(slave_, &after);
    return after.c_lflag == before_.c_lflag && after.c_iflag == before_.c_iflag &&
           after.c_oflag == before_.c_oflag;
  }
  const std::string& shown() const { return shown_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string shown_;
};

// Runs the paint program under oxcatch-run with the options, captures with the keys (or the
// timer, when the keys are empty) and returns the one file written.
std::string captureThePaintedScreen(const Dir& dir, std::vector<std::string> options,
                                    const std::string& keys, const std::string& name) {
  options.insert(options.end(), {"/DIR", dir.path().string(), "--", kPaint});
  Terminal t(options);
  EXPECT_TRUE(t.readUntilShown("READY"));
  if (!keys.empty()) t.type(keys);
  EXPECT_TRUE(t.readUntil([&] { return fs::exists(dir.path() / name); })) << name;
  t.type("\n");
  EXPECT_EQ(t.exitStatus(), 3);  // the command's own
  EXPECT_TRUE(t.restored());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  return readFile(dir.path() / name);
}

TEST(OxcatchRun, ASingleTimedCaptureWritesTheScreenAsNativeCells) {
  Dir dir;
  const std::string ox = captureThePaintedScreen(dir, {"/SINGLE", "1"}, "", "SCRN0000.OX");
  ASSERT_EQ(ox.size(), kNativeHeaderBytes + kColumns * kRows * 2);
  EXPECT_EQ(ox.substr(1, 18), "Ornatex Save File.");
  EXPECT_EQ(cellsOf(std::string_view(ox).substr(kNativeHeaderBytes)), expectedCells());
}

TEST(OxcatchRun, TheHotKeyWritesAnAnsiFileThatDecodesToTheScreen) {
  Dir dir;
  const std::string ans = captureThePaintedScreen(dir, {"/KEY", "/ANSI"},
                                                  "\x1d"
                                                  "5",
                                                  "SCRN0000.ANS");
  EXPECT_EQ(ans.substr(0, 9), "\x1b[40m\x1b[2J");
  EXPECT_EQ(decodeAnsi(ans), expectedCells());
}

// The pixels of a palette PNG as ansilove writes them (unfiltered rows), as RGB triples.
std::optional<std::vector<uint32_t>> pixelsOf(const std::string& png) {
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  };
  uint32_t width = 0, height = 0, depth = 0;
  std::string palette, compressed;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = be32(at);
    const std::string type = png.substr(at + 4, 4);
    const std::string body = png.substr(at + 8, length);
    if (type == "IHDR") {
      width = be32(at + 8);
      height = be32(at + 12);
      depth = uint8_t(body[8]);
      if (uint8_t(body[9]) != 3) return std::nullopt;  // not a palette image
    } else if (type == "PLTE") {
      palette = body;
    } else if (type == "IDAT") {
      compressed += body;
    }
    at += 12 + length;
  }
  const size_t stride = (size_t(width) * depth + 7) / 8;
  std::string raw((stride + 1) * height, '\0');
  uLongf size = raw.size();
  if (depth == 0 ||
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                 reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK) {
    return std::nullopt;
  }
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < height; ++y) {
    const char* row = raw.data() + y * (stride + 1);
    if (row[0] != 0) return std::nullopt;  // a filtered row
    for (uint32_t x = 0; x < width; ++x) {
      const size_t bit = size_t(x) * depth;
      const unsigned index =
          (uint8_t(row[1 + bit / 8]) >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
      if (index * 3 + 2 >= palette.size()) return std::nullopt;
      pixels.push_back(uint32_t(uint8_t(palette[index * 3])) << 16 |
                       uint32_t(uint8_t(palette[index * 3 + 1])) << 8 |
                       uint8_t(palette[index * 3 + 2]));
    }
  }
  return pixels;
}

// ansilove draws the ANSI file and the emulated cells (as a raw cell file) alike. With its
// iCE colours on, blink shows as a bright background in both.
TEST(OxcatchRun, AnsiloveDrawsTheAnsiFileAsTheEmulatedCells) {
  if (std::system("command -v ansilove >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ansilove";
  Dir dir;
  captureThePaintedScreen(dir, {"/KEY", "/ANSI"},
                          "\x1d"
                          "5",
                          "SCRN0000.ANS");
  std::ofstream bin(dir.path() / "cells.bin", std::ios::binary);
  for (uint16_t cell : expectedCells()) bin << char(cell & 0xFF) << char(cell >> 8);
  bin.close();
  const std::string d = dir.path().string();
  ASSERT_EQ(std::system(("ansilove -q -i -o " + d + "/ans.png " + d +
                         "/SCRN0000.ANS >/dev/null && "
                         "ansilove -q -i -c 80 -o " +
                         d + "/bin.png " + d + "/cells.bin >/dev/null")
                            .c_str()),
            0);
  const auto drawn = pixelsOf(readFile(dir.path() / "ans.png"));
  const auto cells = pixelsOf(readFile(dir.path() / "bin.png"));
  ASSERT_TRUE(drawn && cells);
  EXPECT_EQ(drawn->size(), size_t(640) * 400);
  EXPECT_TRUE(*drawn == *cells);
}

// --png and --html: the picture libansilove draws beside the capture, of the whole screen in the
// 8x16 font, and the page with the cells as coloured text.
TEST(OxcatchRun, PicturesGoBesideTheCapture) {
  Dir dir;
  Terminal t({"--png", "--html", "/DIR", dir.path().string(), "--", kPaint});
  ASSERT_TRUE(t.readUntilShown("READY"));
  t.type(
      "\x1d"
      "c");
  EXPECT_TRUE(t.readUntil([&] { return fs::exists(dir.path() / "SCRN0000.HTML"); }));
  t.type("\n");
  EXPECT_EQ(t.exitStatus(), 3);
  EXPECT_TRUE(fs::exists(dir.path() / "SCRN0000.OX"));
  const auto pixels = pixelsOf(readFile(dir.path() / "SCRN0000.PNG"));
  ASSERT_TRUE(pixels);
  ASSERT_EQ(pixels->size(), size_t(640) * 400);
  const auto at = [&](int column, int row) {
    // The top left pixel of a cell, which the glyphs used here leave in the background colour.
    return (*pixels)[size_t(row) * 16 * 640 + size_t(column) * 8];
  };
  EXPECT_EQ(at(1, 2), 0xAA0000u);  // red background
  EXPECT_EQ(at(4, 2), 0x0000AAu);  // blue background
  EXPECT_EQ(at(0, 3), 0x0000AAu);  // the box characters on blue
  EXPECT_EQ(at(79, 24), 0x000000u);
  const std::string html = readFile(dir.path() / "SCRN0000.HTML");
  EXPECT_NE(html.find("<span style=\"color:#ffff55;background:#0000aa\">┌─┐│└┘╔═╗║╚╝░▒▓█</span>"),
            std::string::npos);
}

TEST(OxcatchRun, KeyWordsChooseTheHexDigitAfterThePrefix) {
  Dir dir;
  const std::string asc = captureThePaintedScreen(dir, {"/KEY", "ALT", "CTRL", "/ASCII"},
                                                  "\x1d"
                                                  "C",
                                                  "SCRN0000.ASC");
  EXPECT_EQ(asc, expectedAscii());
}

// The prefix as kitty's protocol sends it, with --prefix: the help and the capture's note come
// on the bottom row, and the row comes back as the command drew it.
TEST(OxcatchRun, ACustomPrefixInKittysEncodingShowsHelpAndNamesTheCapture) {
  Dir dir;
  Terminal t({"--prefix", "C-g", "/ANSI", "/DIR", dir.path().string(), "--", kPaint});
  ASSERT_TRUE(t.readUntilShown("READY"));
  t.type("\x1b[103;5u?");
  EXPECT_TRUE(t.readUntilShown("\x1b[25;1H\x1b[0;7moxcatch-run: Ctrl-G c or Ctrl-G 5: capture"));
  t.type("\x1b[103;5u\x1b[103;5:3uc");
  EXPECT_TRUE(t.readUntil([&] { return fs::exists(dir.path() / "SCRN0000.ANS"); }));
  const std::string note = "oxcatch-run: " + (dir.path() / "SCRN0000.ANS").string();
  EXPECT_TRUE(t.readUntilShown(note));
  // The bottom row again from the emulator's cells: READY in green.
  EXPECT_TRUE(t.readUntilShown("\x1b[25;1H\x1b[0;32mR"));
  t.type("\n");
  EXPECT_EQ(t.exitStatus(), 3);
  EXPECT_EQ(decodeAnsi(readFile(dir.path() / "SCRN0000.ANS")), expectedCells());
}

TEST(OxcatchRun, TheOutputPassesThroughAndOtherPrefixKeysReachTheCommand) {
  Dir dir;
  Terminal t({"/DIR", dir.path().string(), "--", "sh", "-c", "echo go; exec cat"});
  ASSERT_TRUE(t.readUntilShown("go"));
  // Ctrl-] twice is one Ctrl-]; the prefix with a key that is not the hot key sends both.
  t.type("ab\x1d\x1d\x1dx\n");
  // The command's terminal echoes control characters in the ^ form.
  EXPECT_TRUE(t.readUntilShown("ab^]^]x\r\nab\x1d\x1dx")) << t.shown();
  t.type("\x04");
  EXPECT_EQ(t.exitStatus(), 0);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_TRUE(t.restored());
}

TEST(OxcatchRun, NamesInUseArePassedOverAndNeverTouched) {
  Dir dir;
  std::ofstream(dir.path() / "SCRN0000.ASC") << "mine";
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "SCRN0001.ASC");
  Terminal t({"/ASCII", "/DIR", dir.path().string(), "--", kPaint});
  ASSERT_TRUE(t.readUntilShown("READY"));
  t.type(
      "\x1d"
      "5");
  EXPECT_TRUE(t.readUntil([&] { return fs::exists(dir.path() / "SCRN0002.ASC"); }));
  t.type("\n");
  EXPECT_EQ(t.exitStatus(), 3);
  EXPECT_EQ(readFile(dir.path() / "SCRN0000.ASC"), "mine");
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
  EXPECT_EQ(readFile(dir.path() / "SCRN0002.ASC"), expectedAscii());
}

TEST(OxcatchRun, TheCommandAndTheCaptureFollowAResizedTerminal) {
  Dir dir;
  Terminal t({"/ASCII", "/DIR", dir.path().string(), "--", "sh", "-c",
              "echo go; read x; stty size; echo bottom; read y"});
  ASSERT_TRUE(t.readUntilShown("go"));
  t.resize(30, 100);
  t.type("\n");
  EXPECT_TRUE(t.readUntilShown("30 100\r\nbottom"));
  t.type(
      "\x1d"
      "5");
  EXPECT_TRUE(t.readUntil([&] { return fs::exists(dir.path() / "SCRN0000.ASC"); }));
  t.type("\n");
  EXPECT_EQ(t.exitStatus(), 0);
  const std::string asc = readFile(dir.path() / "SCRN0000.ASC");
  EXPECT_EQ(std::count(asc.begin(), asc.end(), '\n'), 30);
  EXPECT_NE(asc.find("30 100\r\nbottom\r\n"), std::string::npos) << asc;
}

TEST(OxcatchRun, TheEndOfPipedInputEndsTheCommandsInput) {
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[1]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(kRun.c_str(), kRun.c_str(), "--", "sh", "-c", "cat; exit 5", nullptr);
    ::_exit(99);
  }
  ::close(in[0]);
  ASSERT_EQ(::write(in[1], "text\n", 5), 5);
  ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST(OxcatchRun, AFailedCaptureRingsAndIsReportedOnceTheCommandEnds) {
  Dir dir;
  const fs::path gone = dir.path() / "gone";
  fs::create_directory(gone);
  Terminal t({"/DIR", gone.string(), "--", kPaint});
  ASSERT_TRUE(t.readUntilShown("READY"));
  fs::remove(gone);
  t.type(
      "\x1d"
      "5");
  EXPECT_TRUE(t.readUntilShown("\a\a\a"));
  t.type("\n");
  EXPECT_EQ(t.exitStatus(), 3);
  EXPECT_TRUE(t.readUntilShown("oxcatch-run: capture failed: "));
  EXPECT_FALSE(fs::exists(gone));
}

TEST(OxcatchRun, AnInterruptSentToOxcatchRunReachesTheCommand) {
  Terminal t(
      {"--", "sh", "-c", "trap 'echo caught; exit 7' INT; echo go; while :; do sleep 0.05; done"});
  ASSERT_TRUE(t.readUntilShown("go"));
  t.signal(SIGINT);
  EXPECT_EQ(t.exitStatus(), 7);
}

// Runs oxcatch-run without a terminal; its exit status and what it wrote to stderr.
std::pair<int, std::string> runPlain(const std::vector<std::string>& args) {
  int err[2];
  EXPECT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err[1], 2);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    std::vector<char*> argv{const_cast<char*>(kRun.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(99);
  }
  ::close(err[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

std::string vcsaBytes(int rows, int columns, const std::vector<uint16_t>& cells) {
  std::string bytes{char(rows), char(columns), 0, 0};
  for (uint16_t c : cells) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}

TEST(OxcatchRun, AConsoleScreenFileIsCapturedOnTheTimer) {
  Dir dir;
  std::vector<uint16_t> cells = expectedCells();
  std::ofstream(dir.path() / "vcsa", std::ios::binary) << vcsaBytes(kRows, kColumns, cells);
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  for (const char* format : {"/ANSI", "/OX"}) {
    const auto [code, err] = runPlain(
        {"--vcsa", (dir.path() / "vcsa").string(), "/SINGLE", "0", format, "/DIR", out.string()});
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(decodeAnsi(readFile(out / "SCRN0000.ANS")), cells);
  EXPECT_EQ(cellsOf(readFile(out / "SCRN0000.OX").substr(kNativeHeaderBytes)), cells);
}

TEST(OxcatchRun, BadInputEndsWithOneLineAndAFailingStatus) {
  Dir dir;
  std::ofstream(dir.path() / "short", std::ios::binary) << std::string("\x19\x50\x00\x00xx", 6);
  const fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root writes anywhere
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"--bogus", "--", "true"}, 2},
      {{"/SINGLE", "x", "--", "true"}, 2},
      {{"--vcsa", (dir.path() / "short").string(), "/SINGLE", "0"}, 1},
      {{"--vcsa", (dir.path() / "none").string(), "/SINGLE", "0"}, 1},
      {{"/DIR", (dir.path() / "none").string(), "--", "true"}, 1},
      {{"--", "/no/such/command"}, 127},
  };
  for (const auto& c : cases) {
    const auto [code, err] = runPlain(c.args);
    EXPECT_EQ(code, c.code) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(err.rfind("oxcatch-run: ", 0), 0u) << err;
    // A usage error adds the usage line and the pointer to --help.
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 3) << err;
  }
  if (!root) {
    EXPECT_EQ(runPlain({"/DIR", locked.string(), "--", "true"}).first, 1);
  }
  const auto [help, text] = runPlain({"--version"});
  EXPECT_EQ(help, 0);
}

TEST(OxcatchRun, TheTerminalIsRestoredWhenTheCommandCannotRun) {
  Terminal t({"--", "/no/such/command"});
  EXPECT_EQ(t.exitStatus(), 127);
  EXPECT_TRUE(t.readUntilShown("cannot run \"/no/such/command\""));
  EXPECT_TRUE(t.restored());
}

}  // namespace
