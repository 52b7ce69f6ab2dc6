#include "tools/oxdos/shell.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/dos_calls.h"
#include "platform/interrupts.h"
#include "platform/process.h"
#include "platform/video.h"

namespace oxdos {
namespace {

// The shell's own memory: the line buffer and the disk transfer area in the first part, the
// The shell's own memory: the line buffer, its DTA and the TYPE buffer (DosCalls moves names
// through the transfer area behind the image).
constexpr uint32_t kImageBytes = 0x1000;
constexpr uint16_t kLineBufferOffset = 0x0000;
constexpr uint8_t kLineCapacity = 127;
constexpr uint16_t kDtaOffset = 0x0100;
constexpr uint16_t kReadChunk = 512;
constexpr uint16_t kReadBufferOffset = 0x0400;
constexpr uint16_t kStdout = 1;
// TYPE shows a file up to its end-of-text mark, as DOS does: the rest of a binary file would
// only ring the bell for half a second at every 07h byte.
constexpr uint8_t kEndOfText = 0x1A;

// The disk transfer area as find-first and find-next fill it.
namespace dta {
constexpr uint16_t kAttribute = 0x15;
constexpr uint16_t kSize = 0x1A;
constexpr uint16_t kName = 0x1E;
}  // namespace dta

constexpr const char* kCrLf = "\r\n";

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

class Shell {
 public:
  explicit Shell(pc::Process& p) : p_(p), m_(p.machine()), dos_(p), con_(p.machine()) {}

  int run() {
    say("Ornatex companions DOS session: OXFONTS OXSETUP OXCATCH DIR CD CLS TYPE EXIT");
    say(kCrLf);
    say("Ctrl-] then q leaves the session at any time.");
    say(kCrLf);
    for (;;) {
      say(kCrLf + prompt());
      const std::string line = readLine();
      say(kCrLf);
      if (!command(line)) return 0;
    }
  }

 private:
  void say(std::string_view text) { dos_.writeStandardOutput(text); }

  void selectDrive(char letter) {
    const uint8_t wanted = static_cast<uint8_t>(letter - 'A');
    dos_.selectDrive(wanted);
    if (dos_.currentDrive() != wanted) say("Invalid drive\r\n");
  }

  std::string currentDirectory() {
    std::string dir;
    dos_.currentDirectory(0, dir);
    const char drive = static_cast<char>('A' + dos_.currentDrive());
    return std::string(1, drive) + ":\\" + dir;
  }

  std::string prompt() { return currentDirectory() + ">"; }

  // DOS buffered input: the line is edited and echoed by DOS, which lets a resident program
  // work while it waits.
  std::string readLine() {
    const pc::FarPtr buf = p_.image() + kLineBufferOffset;
    m_.memory().write8(buf, kLineCapacity);
    m_.memory().write8(buf + 1, 0);
    pc::Regs r;
    r.setAh(pc::dos_fn::kBufferedInput);
    r.ds = buf.seg;
    r.dx = buf.off;
    m_.interrupt(pc::irq::kDos, r);
    const uint8_t n = m_.memory().read8(buf + 1);
    std::string line;
    for (uint8_t i = 0; i < n; ++i)
      line += static_cast<char>(m_.memory().read8(buf + static_cast<uint16_t>(2 + i)));
    return line;
  }

  // Carries out one line; false when the session ends.
  bool command(const std::string& raw) {
    const std::string line = trim(raw);
    if (line.empty()) return true;
    size_t end = line.find_first_of(" \t/");
    if (end == std::string::npos) end = line.size();
    const std::string word = upper(line.substr(0, end));
    const std::string tail = line.substr(end);
    const std::string argument = trim(tail);
    if (word == "EXIT") return false;
    if (word == "CLS") {
      con_.clearScreen();
    } else if (word == "DIR") {
      dir(argument);
    } else if (word == "CD" || word == "CHDIR") {
      cd(argument);
    } else if (word == "TYPE") {
      type(argument);
    } else if (word.size() == 2 && word[1] == ':') {
      selectDrive(word[0]);
    } else {
      start(word, tail);
    }
    return true;
  }

  void start(const std::string& word, const std::string& tail) {
    // A name may come with a folder and an extension, as DOS allows: C:\OXFONTS.EXE.
    std::string name = word;
    if (const size_t slash = name.find_last_of("\\:"); slash != std::string::npos)
      name.erase(0, slash + 1);
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
      const std::string ext = name.substr(dot);
      if (ext == ".EXE" || ext == ".COM") name.erase(dot);
    }
    const pc::Program* program = m_.findProgram(name);
    if (!program || name == kShellName) {
      say("Bad command or file name\r\n");
      return;
    }
    const pc::ExitStatus status = m_.exec(*program, tail);
    if (status.dos_error == pc::dos_error::kInsufficientMemory) say("Not enough memory\r\n");
    // A program may leave the cursor anywhere: the prompt starts a line of its own.
    if (m_.video().cursorColumn() != 0) say(kCrLf);
  }

  void cd(const std::string& argument) {
    if (argument.empty()) {
      say(currentDirectory() + kCrLf);
      return;
    }
    if (!dos_.changeDirectory(argument).ok) say("Invalid directory\r\n");
  }

  void dir(const std::string& argument) {
    std::string pattern = argument.empty() ? "*.*" : argument;
    if (!pattern.empty() && (pattern.back() == '\\' || pattern.back() == ':')) pattern += "*.*";
    const pc::FarPtr dta = p_.image() + kDtaOffset;
    dos_.setDta(dta);
    say(" Directory of " + currentDirectory() + "\r\n\r\n");
    pc::DosResult found = dos_.findFirst(pattern, pc::dos_attr::kDirectory);
    if (!found.ok && found.error != pc::dos_error::kNoMoreFiles) {
      say("File not found\r\n");
      return;
    }
    int files = 0;
    uint64_t bytes = 0;
    while (found.ok) {
      const std::string entry = m_.memory().readAsciiz(dta + dta::kName, 13);
      const uint8_t attr = m_.memory().read8(dta + dta::kAttribute);
      const uint32_t size = m_.memory().read32(dta + dta::kSize);
      std::string base = entry;
      std::string ext;
      if (const size_t dot = entry.find('.'); dot != std::string::npos && dot > 0) {
        base = entry.substr(0, dot);
        ext = entry.substr(dot + 1);
      }
      char text[64];
      if (attr & pc::dos_attr::kDirectory) {
        std::snprintf(text, sizeof text, "%-8s %-3s    <DIR>\r\n", base.c_str(), ext.c_str());
      } else {
        std::snprintf(text, sizeof text, "%-8s %-3s %10lu\r\n", base.c_str(), ext.c_str(),
                      static_cast<unsigned long>(size));
        ++files;
        bytes += size;
      }
      say(text);
      found = dos_.findNext();
    }
    char total[64];
    std::snprintf(total, sizeof total, "%9d file(s) %12llu bytes\r\n", files,
                  static_cast<unsigned long long>(bytes));
    say(total);
  }

  void type(const std::string& argument) {
    if (argument.empty()) {
      say("Required parameter missing\r\n");
      return;
    }
    const pc::DosResult opened = dos_.open(argument, pc::dos_open::kRead);
    if (!opened.ok) {
      say("File not found - " + upper(argument) + kCrLf);
      return;
    }
    const pc::FarPtr buf = p_.image() + kReadBufferOffset;
    for (;;) {
      const pc::DosResult got = dos_.read(opened.value, buf, kReadChunk);
      if (!got.ok || got.value == 0) break;
      uint16_t shown = 0;
      while (shown < got.value && m_.memory().read8(buf + shown) != kEndOfText) ++shown;
      if (shown > 0) dos_.write(kStdout, buf, shown);  // a write of nothing would truncate a file
      if (shown < got.value) break;
    }
    dos_.close(opened.value);
  }

  pc::Process& p_;
  pc::Machine& m_;
  pc::DosCalls dos_;
  pc::Console con_;
};

}  // namespace

pc::Program shellProgram() {
  return pc::Program{kShellName, kImageBytes, [](pc::Process& p) { return Shell(p).run(); }};
}

}  // namespace oxdos
