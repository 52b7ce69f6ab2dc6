// INT 21h at the register level, one script per behaviour: each line is a call, registers and
// memory in on the left of "->", flags, registers, memory, screen and files out on the right.
//
// In:   AX=3D02 (AX BX CX DX SI DI DS ES, hex; "psp" is the program's PSP, "@AX" the AX the line
//       before returned)   DS:DX='NAME' (also DS:SI; ES:DI gets a second area: ASCIIZ text)
//       DS:DX=buf (also DS:SI, ES:DI; a 256-byte buffer)   DS:DX=1234:5678   buf='...' (bytes
//       put in the buffer)   keys='...' (put in the BIOS key buffer)
// Out:  CF=1 ZF=0 AX=0002 AL=05 (any register or half)   ES:BX=00C0:0001 or psp:0080 or buf
//       buf='...' dta+1E='...' (bytes at the buffer or the DTA)   stdout='...' (all standard
//       output so far)   col=8 (the cursor's column)   file:A.TXT='...'   nofile:A.TXT   dir:ART
// Text in quotes takes {hh} for any byte. The drive holds A.TXT ("hello"), RO.TXT (read-only,
// "ro"), LONGNAME.TEXT and ART\LOGO.ANS; the first free handle is 5.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <set>
#include <sstream>

#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/dos/functions.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"

namespace pc {
namespace {

// One behaviour: `name` becomes the test's name, and `lines` is the script that Runner::run
// executes line by line.
struct Script {
  const char* name;
  const char* lines;
};
// Lets gtest show a failing parameter by its name instead of the struct's raw bytes.
void PrintTo(const Script& s, std::ostream* os) {
  *os << s.name;
}

// Areas of the program's transfer area the script's texts and buffer go to.
constexpr uint16_t kNameArea = 0x000, kSecondNameArea = 0x080, kBufferArea = 0x100;
// The buffer's 256 bytes follow the two 128-byte name areas, so a name written to either area
// leaves the buffer as it was.
constexpr size_t kBufferBytes = 0x100;

// Turns "{hh}" into the byte with that hex value, e.g. "{0D}" into 13; a brace that is not closed
// exactly three bytes later is kept as it is.
std::string unescape(std::string_view quoted) {
  std::string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '{' && i + 3 < quoted.size() && quoted[i + 3] == '}') {
      out.push_back(
          static_cast<char>(std::stoi(std::string(quoted.substr(i + 1, 2)), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(quoted[i]);
    }
  }
  return out;
}

// Blanks split words except inside quotes.
std::vector<std::string> words(std::string_view line) {
  // A quote flips `quoted` before the blank check and stays in the word, so "buf='a b'" is one
  // word with its quotes, which give() and check() take off later.
  std::vector<std::string> out;
  std::string word;
  bool quoted = false;
  for (char ch : line) {
    if (ch == '\'') quoted = !quoted;
    if (!quoted && (ch == ' ' || ch == '\t')) {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(ch);
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

bool isQuoted(std::string_view v) {
  return v.size() >= 2 && v.front() == '\'' && v.back() == '\'';
}

// Printable ASCII is written as it is; any other byte, and '{' itself, becomes "{hh}" (a tab is
// "{09}"). Failures thus print in the scripts' own notation, and an escaped brace cannot be
// mistaken for a literal one.
std::string hex(std::string_view bytes) {
  std::ostringstream out;
  for (unsigned char ch : bytes) {
    if (ch >= 0x20 && ch < 0x7F && ch != '{') {
      out << ch;
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "{%02X}", ch);
      out << b;
    }
  }
  return out.str();
}

// Runs the script's lines as calls of the program `p`, checking each line's results.
class Runner {
 public:
  Runner(Harness& h, Process& p) : h_(h), p_(p), m_(p.machine()), mem_(m_.memory()) {}

  // The raw strings' blank first and last lines, and any line without "->", are skipped. Each line
  // starts from fresh registers, and only AX carries over, through "@AX". Inputs apply left to
  // right before the interrupt, so keys and buffer bytes are in place when the call runs.
  void run(std::string_view script) {
    std::istringstream lines{std::string(script)};
    std::string line;
    while (std::getline(lines, line)) {
      const size_t arrow = line.find("->");
      if (arrow == std::string::npos) continue;
      Regs r;
      for (const std::string& w : words(line.substr(0, arrow))) give(r, w);
      // The trace names the function found by AH together with the line, so a failure shows which
      // call it came from; a number with no row shows as unknown.
      const DosFunction* f = findDosFunction(r.ah());
      SCOPED_TRACE(std::string(f ? f->name : "unknown function") + ": " + line);
      m_.interrupt(irq::kDos, r);
      for (const std::string& w : words(line.substr(arrow + 2))) check(r, w);
      // Stored after the checks, so "@AX" on the next line is what this call returned: the segment
      // that 48h allocated, which 4Ah and 49h then take in ES.
      last_ax_ = r.ax;
    }
  }

 private:
  // Every script text and the buffer are placed relative to the program's transfer area.
  FarPtr area(uint16_t offset) const { return p_.transferArea() + offset; }

  // Numbers are hex without a prefix, so "0080" is 128; "psp" and "@AX" come from the process and
  // from the line before.
  uint16_t value(std::string_view v) const {
    if (v == "psp") return p_.psp();
    if (v == "@AX") return last_ax_;
    return static_cast<uint16_t>(std::stoul(std::string(v), nullptr, 16));
  }

  // "buf" is the buffer area; otherwise segment and offset each go through value(), so "psp:0080"
  // is offset 80h in the PSP.
  FarPtr pointer(std::string_view v) const {
    if (v == "buf") return area(kBufferArea);
    const size_t colon = v.find(':');
    return {value(v.substr(0, colon)), value(v.substr(colon + 1))};
  }

  // Only the eight 16-bit registers are known; any other name gives nullptr, which give() and
  // check() use to move on to their next case.
  static uint16_t* reg(Regs& r, std::string_view name) {
    const std::pair<const char*, uint16_t Regs::*> regs[] = {
        {"AX", &Regs::ax}, {"BX", &Regs::bx}, {"CX", &Regs::cx}, {"DX", &Regs::dx},
        {"SI", &Regs::si}, {"DI", &Regs::di}, {"DS", &Regs::ds}, {"ES", &Regs::es}};
    for (const auto& [n, member] : regs)
      if (name == n) return &(r.*member);
    return nullptr;
  }

  void give(Regs& r, const std::string& w) {
    const size_t eq = w.find('=');
    const std::string key = w.substr(0, eq), v = w.substr(eq + 1);
    if (key == "keys") {
      // Each byte goes into the BIOS key buffer through the keyboard service before the DOS call,
      // so a function that waits for a key finds it at once; the cast keeps a byte above 7Fh from
      // going negative in CX.
      for (char ch : unescape(v.substr(1, v.size() - 2))) {
        Regs k;
        k.setAh(keyboard_fn::kStore);
        k.cx = static_cast<uint8_t>(ch);
        m_.interrupt(irq::kKeyboardService, k);
      }
    } else if (key == "buf") {
      // The bytes go in raw with no terminator, so a later line can reuse what an earlier one left
      // in the buffer.
      const std::string bytes = unescape(v.substr(1, v.size() - 2));
      mem_.write(area(kBufferArea),
                 std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    } else if (key.size() == 5 && key[2] == ':') {
      FarPtr at;
      if (isQuoted(v)) {
        // ES:DI text gets its own area, so a second name, such as rename's target, does not
        // overwrite the first at DS:DX or DS:SI.
        at = area(key == "ES:DI" ? kSecondNameArea : kNameArea);
        mem_.writeAsciiz(at, unescape(v.substr(1, v.size() - 2)));
      } else {
        at = pointer(v);
      }
      *reg(r, key.substr(0, 2)) = at.seg;
      *reg(r, key.substr(3)) = at.off;
    } else if (uint16_t* whole = reg(r, key)) {
      *whole = value(v);
    } else {
      ADD_FAILURE() << "unknown input " << w;
    }
  }

  std::string bytesAt(FarPtr at, size_t n) const {
    const std::vector<uint8_t> b = mem_.bytes(at, n);
    return std::string(b.begin(), b.end());
  }

  void check(Regs& r, const std::string& w) {
    const size_t eq = w.find('=');
    // A word without '=' has an empty value; text is decoded only when the value is quoted.
    const std::string key = w.substr(0, eq), v = eq == std::string::npos ? "" : w.substr(eq + 1);
    const std::string text = isQuoted(v) ? unescape(v.substr(1, v.size() - 2)) : "";
    if (key == "CF") {
      // Any value but "1" expects the flag to be clear.
      EXPECT_EQ(r.carry(), v == "1") << w;
    } else if (key == "ZF") {
      EXPECT_EQ(r.zero(), v == "1") << w;
    } else if (key == "buf") {
      // Only as many bytes as the expected text are compared, so later bytes are ignored: after
      // "hel", a two-byte read gives 'lol', with "lo" written over "he" and the old 'l' left
      // behind.
      EXPECT_EQ(hex(bytesAt(area(kBufferArea), text.size())), hex(text));
    } else if (key.starts_with("dta+")) {
      // The offset after "dta+" is hex: dta+1E is 30 bytes into the DTA that DOS holds now,
      // wherever 1Ah last moved it.
      const FarPtr dta =
          h_.machine().dos().dta() + static_cast<uint16_t>(std::stoul(key.substr(4), nullptr, 16));
      EXPECT_EQ(hex(bytesAt(dta, text.size())), hex(text)) << w;
    } else if (key == "stdout") {
      // All standard output so far is compared, not just this call's, so the second line of
      // DisplayCharExpandsATabToTheNextStop expects 'A{09}'.
      EXPECT_EQ(hex(h_.machine().dos().standardOutput()), hex(text));
    } else if (key == "col") {
      EXPECT_EQ(m_.video().cursorColumn(), std::stoi(v)) << w;
    } else if (key.starts_with("file:")) {
      const std::string name = key.substr(5);
      // An absent file shows as "(none)" in the failure, next to the text that was expected.
      EXPECT_EQ(h_.fileExists(name) ? hex(h_.readFile(name)) : "(none)", hex(text)) << w;
    } else if (key.starts_with("nofile:")) {
      // symlink_status does not follow links, so a link left at the name, even a dangling one,
      // still counts as something there.
      EXPECT_FALSE(
          std::filesystem::exists(std::filesystem::symlink_status(h_.root() / key.substr(7))))
          << w;
    } else if (key.starts_with("dir:")) {
      EXPECT_TRUE(std::filesystem::is_directory(h_.root() / key.substr(4))) << w;
    } else if (key.size() == 5 && key[2] == ':') {
      const FarPtr want = pointer(v);
      // Checks a register pair against "seg:off", "psp:..." or "buf", as ES:BX is checked after
      // 2Fh.
      EXPECT_EQ(*reg(r, key.substr(0, 2)), want.seg) << w;
      EXPECT_EQ(*reg(r, key.substr(3)), want.off) << w;
    } else if (const uint16_t* whole = reg(r, key)) {
      // For 42h the position comes back in DX:AX: seeking to CX:DX=0001:0002 from the start gives
      // 10002h, so DX=0001 and AX=0002.
      EXPECT_EQ(*whole, value(v)) << w;
    } else if (key.size() == 2 && (key[1] == 'L' || key[1] == 'H') &&
               reg(r, std::string{key[0], 'X'})) {
      // Halves are tried only after flags and whole registers, so "AL" reads the low byte of AX
      // and "CH" the high byte of CX: AX=0178 gives AL=78 and AH=01.
      const uint16_t x = *reg(r, std::string{key[0], 'X'});
      EXPECT_EQ(key[1] == 'L' ? (x & 0xFF) : (x >> 8), value(v)) << w;
    } else {
      ADD_FAILURE() << "unknown result " << w;
    }
  }

  Harness& h_;
  Process& p_;
  Machine& m_;
  Memory& mem_;
  // Zero until the first line has run.
  uint16_t last_ax_ = 0;
};

// One test per script, through ValuesIn below.
class Int21 : public testing::TestWithParam<Script> {};

TEST_P(Int21, CallsGiveTheirRegistersMemoryAndFiles) {
  // Each script gets a fresh harness and a fresh set of files, so no script sees the handles or
  // files another left behind.
  Harness h;
  h.writeFile("A.TXT", "hello");
  h.writeFile("RO.TXT", "ro");
  ::chmod((h.root() / "RO.TXT").c_str(), 0444);
  // This name does not fit 8.3, so the find script lists A.TXT and RO.TXT and then reports no more
  // files without ever giving it.
  h.writeFile("LONGNAME.TEXT", "long");
  h.writeFile("ART/LOGO.ANS", "logo");
  // The script runs as the body of a program started in the harness, so each call sees that
  // program's PSP and transfer area; its return value of 0 is the exit code checked below.
  h.start(Program{"SCRIPT", 0x1000, [&](Process& p) {
                    Runner(h, p).run(GetParam().lines);
                    return 0;
                  }});
  // Checked after start returns, apart from the per-line expectations made inside the program.
  EXPECT_EQ(h.failure(), "");
  EXPECT_EQ(h.exitCode(), 0);
}

// Calls that end the program (31h, 4Ch) and EXEC of a program (4Bh) have tests of their own.
const Script kScripts[] = {
    {"ReadCharEchoes", R"(
      AX=0100 keys='x' -> AL=78 stdout='x'
    )"},
    {"DisplayCharExpandsATabToTheNextStop", R"(
      AX=0200 DX=0041 -> stdout='A' col=1
      AX=0200 DX=0009 -> stdout='A{09}' col=8
      AX=0200 DX=0009 -> col=16
      AX=0200 DX=000D -> col=0
      AX=0200 DX=0009 -> col=8
    )"},
    {"DirectConsoleWritesRawAndReadsWithoutWaiting", R"(
      AX=0600 DX=0009 -> stdout='{09}' col=1
      AX=06FF DX=00FF -> ZF=1 AL=00
      AX=06FF DX=00FF keys='k' -> ZF=0 AL=6B
    )"},
    {"CharacterReadsDoNotEcho", R"(
      AX=0700 keys='q' -> AL=71 stdout=''
      AX=0800 keys='r' -> AL=72 stdout=''
    )"},
    {"DisplayStringStopsAtTheDollarAndExpandsTabs", R"(
      AX=0900 DS:DX='ab{09}c$d' -> stdout='ab{09}c' col=9
    )"},
    {"BufferedInputEchoesTakesTheLineAndEndsItWithCr", R"(
      AX=0A00 DS:DX=buf buf='{05}' keys='ab{08}c{0D}' -> buf='{05}{02}ac{0D}' stdout='ab{08} {08}c{0D}'
    )"},
    {"BufferedInputTakesBackATabWhole", R"(
      AX=0A00 DS:DX=buf buf='{08}' keys='a{09}{08}b{0D}' -> buf='{08}{02}ab{0D}' col=0
      AX=0200 DX=0041 -> col=1
    )"},
    {"InputStatusSeesAWaitingKey", R"(
      AX=0B00 -> AL=00
      AX=0B00 keys='z' -> AL=FF
    )"},
    {"DrivesAreCAndNoOther", R"(
      AX=1900 -> AL=02
      AX=0E00 DX=0000 -> AL=1A
      AX=1900 -> AL=02
    )"},
    {"DtaStartsInThePspAndMoves", R"(
      AX=2F00 -> ES:BX=psp:0080
      AX=1A00 DS:DX=buf -> 
      AX=2F00 -> ES:BX=buf
    )"},
    {"VectorsAreSetAndRead", R"(
      AX=2560 DS:DX=1234:5678 ->
      AX=3560 -> ES:BX=1234:5678
    )"},
    {"VersionIsTheConfiguredOne", R"(
      AX=3000 -> AX=0005 BX=FF00 CX=0000
    )"},
    {"CtrlBreakFlagIsKeptAndTheBootDriveIsC", R"(
      AX=3300 -> DL=00
      AX=3301 DX=0001 ->
      AX=3300 -> DL=01
      AX=3305 -> DL=03
    )"},
    {"InDosFlagLiesBehindTheCriticalErrorByte", R"(
      AX=3400 -> ES:BX=00C0:0001
      AX=5D06 -> DS:SI=00C0:0000 CX=0080 DX=001A CF=0
    )"},
    {"FoldersAreMadeEnteredAndRemoved", R"(
      AX=3900 DS:DX='NEW' -> CF=0 dir:NEW
      AX=3900 DS:DX='ART' -> CF=1 AX=0005
      AX=3B00 DS:DX='NEW' -> CF=0
      AX=4700 DX=0000 DS:SI=buf -> CF=0 AX=0100 buf='NEW{00}'
      AX=3B00 DS:DX='\' -> CF=0
      AX=3A00 DS:DX='NEW' -> CF=0 nofile:NEW
      AX=3A00 DS:DX='NEW' -> CF=1 AX=0003
      AX=3B00 DS:DX='NOWHERE' -> CF=1 AX=0003
      AX=4700 DX=0005 DS:SI=buf -> CF=1 AX=000F
    )"},
    {"CreateEmptiesOrMakesAFile", R"(
      AX=3C00 CX=0000 DS:DX='a.txt' -> CF=0 AX=0005 file:A.TXT=''
      AX=3C00 CX=0000 DS:DX='new.txt' -> CF=0 AX=0006 file:NEW.TXT=''
      AX=3C00 CX=0000 DS:DX='RO.TXT' -> CF=1 AX=0005 file:RO.TXT='ro'
      AX=3C00 CX=0000 DS:DX='ART' -> CF=1 AX=0005
      AX=3C00 CX=0000 DS:DX='NOWHERE\X' -> CF=1 AX=0003
    )"},
    {"CreateNewRefusesAnExistingName", R"(
      AX=5B00 CX=0000 DS:DX='A.TXT' -> CF=1 AX=0050 file:A.TXT='hello'
      AX=5B00 CX=0000 DS:DX='B.TXT' -> CF=0 AX=0005 file:B.TXT=''
    )"},
    {"OpenChecksTheNameAndTheAccess", R"(
      AX=3D00 DS:DX='NOPE.TXT' -> CF=1 AX=0002
      AX=3D00 DS:DX='NOWHERE\A.TXT' -> CF=1 AX=0003
      AX=3D03 DS:DX='A.TXT' -> CF=1 AX=000C
      AX=3D02 DS:DX='RO.TXT' -> CF=1 AX=0005
      AX=3D00 DS:DX='RO.TXT' -> CF=0 AX=0005
      AX=3D00 DS:DX='CON' -> CF=0 AX=0006
    )"},
    {"ReadGivesWhatIsThereAndLessAtTheEnd", R"(
      AX=3D00 DS:DX='A.TXT' -> CF=0 AX=0005
      AX=3F00 BX=0005 CX=0003 DS:DX=buf -> CF=0 AX=0003 buf='hel'
      AX=3F00 BX=0005 CX=0010 DS:DX=buf -> CF=0 AX=0002 buf='lol'
      AX=3F00 BX=0005 CX=0010 DS:DX=buf -> CF=0 AX=0000
      AX=3F00 BX=0009 CX=0010 DS:DX=buf -> CF=1 AX=0006
    )"},
    {"ReadOfAFileOpenForWritingIsRefused", R"(
      AX=3D01 DS:DX='A.TXT' -> CF=0 AX=0005
      AX=3F00 BX=0005 CX=0001 DS:DX=buf -> CF=1 AX=0005
    )"},
    {"WriteToAFileAndAWriteOfNothingCutsIt", R"(
      AX=3D02 DS:DX='A.TXT' -> CF=0 AX=0005
      AX=4000 BX=0005 CX=0002 DS:DX=buf buf='HE' -> CF=0 AX=0002 file:A.TXT='HEllo'
      AX=4000 BX=0005 CX=0000 -> CF=0 AX=0000 file:A.TXT='HE'
      AX=3D00 DS:DX='RO.TXT' -> CF=0 AX=0006
      AX=4000 BX=0006 CX=0001 DS:DX=buf -> CF=1 AX=0005
    )"},
    {"WriteToTheConsoleExpandsTabsAndRecordsThemAsTheyCame", R"(
      AX=4000 BX=0001 CX=0005 DS:DX=buf buf='a{09}b{0D}{0A}' -> CF=0 AX=0005 stdout='a{09}b{0D}{0A}'
      AX=4000 BX=0001 CX=0003 DS:DX=buf buf='1234567{09}x' -> col=3
      AX=4000 BX=0001 CX=0009 DS:DX=buf -> col=17
      AX=4000 BX=0002 CX=0001 DS:DX=buf buf='{09}' -> col=24
    )"},
    {"CloseFreesTheHandleOnce", R"(
      AX=3D00 DS:DX='A.TXT' -> CF=0 AX=0005
      AX=3E00 BX=0005 -> CF=0
      AX=3E00 BX=0005 -> CF=1 AX=0006
      AX=3D00 DS:DX='A.TXT' -> CF=0 AX=0005
    )"},
    {"SeekMovesByEachMethod", R"(
      AX=3D00 DS:DX='A.TXT' -> AX=0005
      AX=4202 BX=0005 CX=0000 DX=0000 -> CF=0 AX=0005 DX=0000
      AX=4200 BX=0005 CX=0001 DX=0002 -> CF=0 AX=0002 DX=0001
      AX=4201 BX=0005 CX=FFFF DX=FFFF -> CF=0 AX=0001 DX=0001
      AX=4202 BX=0005 CX=FFFF DX=FFF0 -> CF=1 AX=0001
      AX=4203 BX=0005 -> CF=1 AX=0001
      AX=4200 BX=0001 CX=0000 DX=0010 -> CF=0 AX=0000 DX=0000
    )"},
    {"DeleteRemovesFilesOnly", R"(
      AX=4100 DS:DX='a.txt' -> CF=0 nofile:A.TXT
      AX=4100 DS:DX='A.TXT' -> CF=1 AX=0002
      AX=4100 DS:DX='RO.TXT' -> CF=1 AX=0005 file:RO.TXT='ro'
      AX=4100 DS:DX='ART' -> CF=1 AX=0005
    )"},
    {"AttributesShowAndSetReadOnly", R"(
      AX=4300 DS:DX='RO.TXT' -> CF=0 CX=0021
      AX=4300 DS:DX='ART' -> CF=0 CX=0010
      AX=4301 CX=0001 DS:DX='A.TXT' -> CF=0
      AX=4300 DS:DX='A.TXT' -> CX=0021
      AX=4301 CX=0000 DS:DX='A.TXT' -> CF=0
      AX=4300 DS:DX='A.TXT' -> CX=0020
      AX=4300 DS:DX='NOPE' -> CF=1 AX=0002
    )"},
    {"IoctlTellsDevicesFromFiles", R"(
      AX=4400 BX=0001 -> CF=0 DX=80D3
      AX=3D00 DS:DX='A.TXT' -> AX=0005
      AX=4400 BX=0005 -> CF=0 DX=0002
      AX=4401 BX=0005 -> CF=1 AX=0001
      AX=4400 BX=0013 -> CF=1 AX=0006
    )"},
    {"MemoryIsAllocatedResizedAndFreed", R"(
      AX=4800 BX=FFFF -> CF=1 AX=0008
      AX=4800 BX=0010 -> CF=0
      AX=4A00 ES=@AX BX=0020 -> CF=0
      AX=4800 BX=0001 -> CF=0
      AX=4900 ES=@AX -> CF=0
      AX=4900 ES=1234 -> CF=1 AX=0009
      AX=4A00 ES=1234 BX=0001 -> CF=1 AX=0009
      AX=4A00 ES=psp BX=FFFF -> CF=1 AX=0008
    )"},
    {"ExecOfAMissingProgramFails", R"(
      AX=4B00 DS:DX='C:\NOPE.EXE' -> CF=1 AX=0002
      AX=4B03 DS:DX='C:\NOPE.EXE' -> CF=1 AX=0001
      AX=4D00 -> AX=0000 CF=0
    )"},
    {"FindListsShortNamesInOrder", R"(
      AX=4E00 CX=0000 DS:DX='*.*' -> CF=0 dta+1E='A.TXT{00}' dta+15='{20}' dta+1A='{05}{00}{00}{00}'
      AX=4F00 -> CF=0 dta+1E='RO.TXT{00}' dta+15='{21}'
      AX=4F00 -> CF=1 AX=0012
      AX=4E00 CX=0010 DS:DX='*.*' -> CF=0 dta+1E='A.TXT{00}'
      AX=4F00 -> CF=0 dta+1E='ART{00}' dta+15='{10}'
      AX=4E00 CX=0000 DS:DX='art\*.ans' -> CF=0 dta+1E='LOGO.ANS{00}'
      AX=4E00 CX=0000 DS:DX='*.BAK' -> CF=1 AX=0012
      AX=4E00 CX=0000 DS:DX='NOWHERE\*.*' -> CF=1 AX=0003
    )"},
    {"PspIsSetAndReadByBothCalls", R"(
      AX=5100 -> BX=psp
      AX=5000 BX=1234 ->
      AX=6200 -> BX=1234
      AX=5100 -> BX=1234
      AX=5000 BX=psp ->
    )"},
    {"RenameMovesAndReplacesOnlyWhenAsked", R"(
      AX=5600 DS:DX='A.TXT' ES:DI='B.TXT' -> CF=0 nofile:A.TXT file:B.TXT='hello'
      AX=5600 DS:DX='B.TXT' ES:DI='RO.TXT' -> CF=1 AX=0005
      AX=3C00 CX=0000 DS:DX='C.TXT' -> AX=0005
      AX=5600 DS:DX='B.TXT' ES:DI='C.TXT' -> CF=1 AX=0005
      AX=56FF DS:DX='B.TXT' ES:DI='C.TXT' -> CF=0 file:C.TXT='hello' nofile:B.TXT
      AX=5600 DS:DX='NOPE' ES:DI='X' -> CF=1 AX=0002
    )"},
    {"ExtendedErrorDescribesTheLastFailure", R"(
      AX=3D00 DS:DX='NOPE.TXT' -> CF=1 AX=0002
      AX=5900 BX=0000 -> AX=0002 BX=0803 CH=02
      AX=4800 BX=FFFF -> CF=1 AX=0008
      AX=5900 BX=0000 -> AX=0008 BX=0104 CH=05
      AX=5D0A DS:DX=buf buf='{13}{00}{34}{0B}{00}{02}' -> CF=0
      AX=5900 BX=0000 -> AX=0013 BX=0B34 CH=02
      AX=5D07 -> CF=1 AX=0001
    )"},
    {"TrueNameGivesTheFullDosName", R"(
      AX=6000 DS:SI='art\..\x.y' ES:DI=buf -> CF=0 buf='C:\X.Y{00}'
      AX=6000 DS:SI='con' ES:DI=buf -> CF=0 buf='CON{00}'
      AX=6000 DS:SI='Q:\X' ES:DI=buf -> CF=1 AX=000F
    )"},
    {"CommitTakesOpenHandlesOnly", R"(
      AX=3C00 CX=0000 DS:DX='NEW.TXT' -> AX=0005
      AX=6800 BX=0005 -> CF=0
      AX=6800 BX=0007 -> CF=1 AX=0006
    )"},
    {"UnknownFunctionFailsAsInvalid", R"(
      AX=9912 -> CF=1 AX=0001
    )"},
};

// Each instance is named by Script::name, so names must be unique identifiers, and a failure names
// its behaviour.
INSTANTIATE_TEST_SUITE_P(Scripts, Int21, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<Script>& i) {
                           return std::string(i.param.name);
                         });

// A second row for a function would never be reached.
TEST(Int21Table, EveryFunctionHasOneRowAndAHandler) {
  // insert's second member is false for a number already seen, which marks a duplicate row.
  std::set<uint8_t> seen;
  for (const DosFunction& f : dosFunctions()) {
    EXPECT_TRUE(seen.insert(f.number).second) << "function " << int(f.number) << " twice";
    EXPECT_NE(f.handler, nullptr) << f.name;
    // The lookup must return this very row, so a row hidden behind an earlier one with the same
    // number fails here too.
    EXPECT_EQ(findDosFunction(f.number), &f);
  }
  // 99h has no row, which the UnknownFunctionFailsAsInvalid script relies on for its error 1.
  EXPECT_EQ(findDosFunction(0x99), nullptr);
}

}  // namespace
}  // namespace pc
