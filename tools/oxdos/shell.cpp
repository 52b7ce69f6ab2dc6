#include "tools/oxdos/shell.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/interrupts.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/machine/process.h"
#include "platform/services/console.h"
#include "platform/services/dos_calls.h"

namespace oxdos {
namespace {

// The shell's own memory: its DTA and the TYPE buffer (DosCalls moves names through the
// transfer area behind the image).
constexpr uint32_t kImageBytes = 0x1000;
// A command line holds what DOS's 127-byte line buffer does, less the CR that ends it.
constexpr size_t kLongestLine = 126;
constexpr size_t kRecalledLines = 16;
constexpr uint16_t kDtaOffset = 0x0100;
constexpr uint16_t kReadChunk = 512;
constexpr uint16_t kReadBufferOffset = 0x0400;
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

// DIR /W: five names to a row, in columns of 16.
constexpr int kWideColumns = 5;
constexpr int kWideColumnWidth = 16;
// DIR /P keeps the rows for its question and the line before it free.
constexpr int kPagePromptRows = 2;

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

  // Keys come through DOS (INT 21h 08h), so a resident program sees DOS busy and idle at the
  // prompt as it would under COMMAND.COM; the editing is the console's, with this session's
  // own history for Up, Down and F3.
  std::string readLine() {
    pc::LineEditor editor([this] { return key(); }, [this](std::string_view text) { say(text); });
    return editor.read(kLongestLine, &history_);
  }

  uint8_t key() {
    pc::Regs r;
    r.setAh(pc::dos_fn::kReadChar);
    m_.interrupt(pc::irq::kDos, r);
    return r.al();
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

  // DIR [path][/W][/P]: the path may name a folder, a drive, a file or a pattern; a name
  // without an extension stands for every extension, as in DOS (DIR SCRN* lists SCRN0000.OX).
  void dir(const std::string& argument) {
    std::string path;
    bool wide = false;
    int lines = -1;  // the lines of this screenful with /P
    for (size_t i = 0; i < argument.size();) {
      const char c = argument[i];
      if (c == ' ' || c == '\t') {
        ++i;
      } else if (c == '/') {
        const size_t end = std::min(argument.find_first_of(" \t/", i + 1), argument.size());
        const std::string option = upper(argument.substr(i, end - i));
        if (option == "/W") {
          wide = true;
        } else if (option == "/P") {
          lines = 0;
        } else {
          say("Invalid switch - " + option + kCrLf);
          return;
        }
        i = end;
      } else {
        const size_t end = std::min(argument.find_first_of(" \t/", i), argument.size());
        if (!path.empty()) {
          say("Too many parameters - " + argument.substr(i, end - i) + kCrLf);
          return;
        }
        path = argument.substr(i, end - i);
        i = end;
      }
    }
    const std::string pattern = dirPattern(path);
    const size_t split = pattern.find_last_of("\\:");
    std::string folder = split == std::string::npos ? "." : pattern.substr(0, split + 1);
    if (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':')
      folder.pop_back();
    const std::string mask =
        upper(split == std::string::npos ? pattern : pattern.substr(split + 1));
    std::string shown_folder;
    const auto host_folder = m_.dos().hostPath(folder);
    std::error_code ec;
    if (!host_folder || !std::filesystem::is_directory(*host_folder, ec) ||
        !dos_.trueName(folder, shown_folder).ok) {
      say("File not found\r\n");
      return;
    }
    const pc::FarPtr dta = p_.image() + kDtaOffset;
    dos_.setDta(dta);
    page(lines, " Directory of " + shown_folder + "\r\n\r\n");
    int files = 0, column = 0;
    uint64_t bytes = 0;
    std::set<std::string> shown;
    for (pc::DosResult found = dos_.findFirst(pattern, pc::dos_attr::kDirectory); found.ok;
         found = dos_.findNext()) {
      const std::string entry = m_.memory().readAsciiz(dta + dta::kName, 13);
      const bool folder_entry = m_.memory().read8(dta + dta::kAttribute) & pc::dos_attr::kDirectory;
      const uint32_t size = m_.memory().read32(dta + dta::kSize);
      shown.insert(entry);
      if (!folder_entry) {
        ++files;
        bytes += size;
      }
      std::string base = entry;
      std::string ext;
      if (const size_t dot = entry.find('.'); dot != std::string::npos && dot > 0) {
        base = entry.substr(0, dot);
        ext = entry.substr(dot + 1);
      }
      char text[64];
      if (wide) {
        const std::string name = folder_entry ? "[" + entry + "]" : entry;
        if (++column < kWideColumns) {
          std::snprintf(text, sizeof text, "%-*s", kWideColumnWidth, name.c_str());
        } else {  // the last column ends the row without filling it, so no blank row follows
          std::snprintf(text, sizeof text, "%s\r\n", name.c_str());
          column = 0;
        }
      } else if (folder_entry) {
        std::snprintf(text, sizeof text, "%-8s %-3s    <DIR>\r\n", base.c_str(), ext.c_str());
      } else {
        std::snprintf(text, sizeof text, "%-8s %-3s %10lu\r\n", base.c_str(), ext.c_str(),
                      static_cast<unsigned long>(size));
      }
      page(lines, text);
    }
    if (column != 0) page(lines, kCrLf);
    const int left_out = unshownHostNames(*host_folder, mask, shown);
    char text[96];
    if (shown.empty()) {
      page(lines, "File not found\r\n");
    } else {
      std::snprintf(text, sizeof text, "%9d file(s) %12llu bytes\r\n", files,
                    static_cast<unsigned long long>(bytes));
      page(lines, text);
    }
    if (left_out > 0) {
      std::snprintf(text, sizeof text, "%9d name(s) not shown: not DOS 8.3 names\r\n", left_out);
      page(lines, text);
    }
  }

  // Listing output; with /P it stops when a screenful has gone by, as DOS does.
  void page(int& lines, std::string_view text) {
    say(text);
    if (lines < 0) return;
    lines += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (lines < m_.video().rows() - kPagePromptRows) return;
    say("Press any key to continue . . .");
    if (key() == 0) key();  // an extended key's scan code
    say(kCrLf);
    lines = 0;
  }

  // The search pattern for DIR's path: a folder lists all it holds.
  std::string dirPattern(const std::string& path) {
    if (path.empty()) return "*.*";
    if (path.back() == '\\' || path.back() == ':') return path + "*.*";
    if (path.find_first_of("*?") == std::string::npos) {
      std::error_code ec;
      const auto host = m_.dos().hostPath(path);
      if (host && std::filesystem::is_directory(*host, ec)) return path + "\\*.*";
    }
    const size_t split = path.find_last_of("\\:");
    const size_t name = split == std::string::npos ? 0 : split + 1;
    if (path.find('.', name) == std::string::npos) return path + ".*";
    return path;
  }

  // Host names the pattern would take that DOS cannot show (longer than 8.3, more than one dot,
  // ...). Names starting with a dot stay out of the count: the host hides them as well.
  static int unshownHostNames(const std::filesystem::path& folder, const std::string& mask,
                              const std::set<std::string>& listed) {
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = upper(it->path().filename().string());
      if (name.empty() || name[0] == '.' || listed.count(name) || pc::fitsDosName(name)) continue;
      if (matches(mask, name)) ++count;
    }
    return count;
  }

  // A DOS pattern laid over a long host name: * any run, ? any one character, and a final .*
  // also takes a name without a dot.
  static bool matches(std::string_view mask, std::string_view name) {
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
        glob(mask.substr(0, mask.size() - 2), name))
      return true;
    return glob(mask, name);
  }

  // One pass with a single point to go back to, so a mask full of stars stays cheap.
  static bool glob(std::string_view mask, std::string_view name) {
    size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
      if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
        ++m;
        ++n;
      } else if (m < mask.size() && mask[m] == '*') {
        star = m++;
        resume = n;
      } else if (star != std::string_view::npos) {
        m = star + 1;
        n = ++resume;
      } else {
        return false;
      }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
  }

  // TYPE adds the CR that a lone LF lacks: files written on the host end their lines with LF
  // only, and DOS would show them as a staircase.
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
    bool after_cr = false;
    for (bool more = true; more;) {
      const pc::DosResult got = dos_.read(opened.value, buf, kReadChunk);
      if (!got.ok || got.value == 0) break;
      std::string text;
      for (uint16_t i = 0; i < got.value; ++i) {
        const char c = static_cast<char>(m_.memory().read8(buf + i));
        if (c == kEndOfText) {
          more = false;
          break;
        }
        if (c == '\n' && !after_cr) text += '\r';
        text += c;
        after_cr = c == '\r';
      }
      say(text);
    }
    dos_.close(opened.value);
  }

  pc::Process& p_;
  pc::Machine& m_;
  pc::DosCalls dos_;
  pc::Console con_;
  pc::LineHistory history_{kRecalledLines};
};

}  // namespace

pc::Program shellProgram() {
  return pc::Program{kShellName, kImageBytes, [](pc::Process& p) { return Shell(p).run(); }};
}

}  // namespace oxdos
