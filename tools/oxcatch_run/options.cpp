/*
 * Turns oxcatch-run's arguments into Options. Host options come first. Words starting with a slash
 * are collected as capture options, and the first other word, or whatever follows "--", begins the
 * command. The collected capture words are joined into one command tail and read by
 * oxcatch::readCommandLine, with each folder after /DIR swapped for a placeholder and restored
 * afterwards in order. The reader's actions then set the mode, ticks, key mask, folder and format.
 * A final check requires exactly one of a command or --vcsa.
 */
#include "tools/oxcatch_run/options.h"

#include "capture/command_line.h"

namespace oxcatch_run {
namespace {

// Stands in the command tail for a folder name, which keeps its blanks and its case.
constexpr std::string_view kFolderPlaceholder = "\x01";
// Together with the next constant, ticks become milliseconds as ticks × 10000 / 182, using integer
// division: 182 ticks give 10000 ms and 18 ticks give 989 ms.
constexpr uint64_t kMillisecondsPerTenTicks = 10000;
constexpr uint64_t kTicksPerTenSeconds = 182;

// ASCII only: bytes outside a to z pass through unchanged, so capture option words compare without
// regard to case.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

Parsed usageError(std::string message) {
  Parsed p;
  p.kind = Parsed::Kind::kUsageError;
  p.message = std::move(message);
  return p;
}

}  // namespace

// The count is widened to 64 bits before the multiplication, so even the largest 32-bit tick count
// times 10000 cannot overflow.
uint64_t ticksToMilliseconds(uint32_t ticks) {
  return uint64_t{ticks} * kMillisecondsPerTenTicks / kTicksPerTenSeconds;
}

Parsed parseArguments(const std::vector<std::string>& args) {
  Parsed parsed;
  Options& o = parsed.options;
  std::vector<std::string> capture_words;
  size_t i = 0;
  // A repeated --prefix or --vcsa overwrites the earlier value. --help and --version return at
  // once, whatever options came before them.
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--help" || a == "-h") {
      parsed.kind = Parsed::Kind::kHelp;
      return parsed;
    }
    if (a == "--version") {
      parsed.kind = Parsed::Kind::kVersion;
      return parsed;
    }
    if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--png") {
      o.png = true;
    } else if (a == "--html") {
      o.html = true;
    } else if (a == "--prefix" || a.rfind("--prefix=", 0) == 0) {
      std::string name;
      if (a == "--prefix") {
        // The separate form takes the next argument whatever it begins with. With no argument
        // left, it is an error.
        if (++i == args.size()) return usageError("--prefix needs a key, for example C-a");
        name = args[i];
      } else {
        // 9 is the length of "--prefix=", so "--prefix=C-b" gives "C-b".
        name = a.substr(9);
      }
      const std::optional<ControlKey> key = readControlKey(name);
      if (!key) {
        return usageError(
            "--prefix takes a control key, C-a to C-z, C-], C-\\, C-^ or C-_ (not \"" + name +
            "\")");
      }
      o.prefix = *key;
    } else if (a == "--vcsa" || a.rfind("--vcsa=", 0) == 0) {
      if (a == "--vcsa") {
        if (++i == args.size()) return usageError("'--vcsa' needs a console screen file");
        o.vcsa = args[i];
      } else {
        // 7 is the length of "--vcsa="; an empty value, as from "--vcsa=", is rejected just below.
        o.vcsa = a.substr(7);
      }
      if (o.vcsa.empty()) return usageError("'--vcsa' needs a console screen file");
    } else if (a.rfind("--", 0) == 0 || (a.size() > 1 && a[0] == '-')) {
      return usageError("unknown option '" + a + "'");
    } else if (a.empty() || a[0] != '/') {
      break;  // the command, without a "--" before it
    } else {
      capture_words.push_back(a);
      // The word after /DIR is a folder, whatever it is; the words after /KEY, /SINGLE and
      // /INTERVAL are read by the capture reader.
      const std::string option = upper(a);
      // The folder word is taken even if it starts with a slash or a dash. A /DIR as the very last
      // argument takes nothing.
      if ((option == "/D" || option == "/DIR") && i + 1 < args.size()) {
        capture_words.push_back(args[++i]);
      } else if (option == "/K" || option == "/KEY" || option == "/S" || option == "/SINGLE" ||
                 option == "/I" || option == "/INTERVAL") {
        // /KEY keeps taking words until one is empty, is "--", or starts with a slash or dash;
        // /SINGLE and /INTERVAL take at most one. For "/KEY ALT LSHIFT /I 5", /KEY takes ALT and
        // LSHIFT, and /I then takes 5.
        while (i + 1 < args.size() && args[i + 1] != "--" && !args[i + 1].empty() &&
               args[i + 1][0] != '/' && args[i + 1][0] != '-') {
          capture_words.push_back(args[++i]);
          if (option[1] != 'K') break;  // a time is one word
        }
      }
    }
  }
  // Here i is just past "--", on the first command word, or at the end, which leaves the command
  // empty.
  o.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

  // The capture reader reads a DOS command tail: blanks separate its words and it upper-cases
  // them, so folder names stand aside and come back afterwards.
  std::string tail;
  std::vector<std::string> folders;
  for (size_t w = 0; w < capture_words.size(); ++w) {
    // A word is treated as a folder when the word before it is /D or /DIR, which matches how the
    // loop above took it.
    const std::string option = w > 0 ? upper(capture_words[w - 1]) : "";
    tail += ' ';
    if (option == "/D" || option == "/DIR") {
      folders.push_back(capture_words[w]);
      tail += kFolderPlaceholder;
    } else {
      tail += capture_words[w];
    }
  }
  const oxcatch::CommandLine line = oxcatch::readCommandLine(tail);
  switch (line.ending) {
    case oxcatch::Ending::kEnd:
      break;
    case oxcatch::Ending::kHelp:  // the first word is no option: the reader keeps no word
      return usageError("unknown option '" + upper(capture_words.front()) + "'");
    case oxcatch::Ending::kUnknownWord:
      return usageError("unknown option '" + line.word + "'");
    case oxcatch::Ending::kBadTime:
      return usageError("bad or missing time after '/SINGLE' or '/INTERVAL'");
  }
  // Folders are handed out in the order of the /DIR actions. A /DIR that had no following word has
  // no stored folder, so it falls back to the reader's own directory, and an empty one becomes
  // ".".
  size_t folder = 0;
  bool key_given = false;
  for (const oxcatch::Action& action : line.actions) {
    using Kind = oxcatch::Action::Kind;
    switch (action.kind) {
      case Kind::kUnload:
        return usageError(
            "'/UNLOAD' has nothing to unload here: oxcatch-run ends with its command");
      case Kind::kMinMode:
        return usageError("'/MINMODE' applies to the resident DOS capture only");
      case Kind::kReset:
        break;  // every run counts from SCRN0000 and passes over the names in use
      case Kind::kKey:
        o.mode = Mode::kHotKey;
        o.key_mask = action.key_mask;
        key_given = true;
        break;
      case Kind::kSingle:
      case Kind::kInterval:
        o.mode = action.kind == Kind::kSingle ? Mode::kSingle : Mode::kInterval;
        o.ticks = action.ticks;
        break;
      case Kind::kDir:
        o.directory = folder < folders.size() ? folders[folder++] : action.directory;
        if (o.directory.empty()) o.directory = ".";
        break;
      case Kind::kFormat:
        o.format = action.format;
        break;
    }
  }
  // The default mask is set whatever the mode, so the hot key always has a mask, even with /SINGLE
  // or /INTERVAL.
  if (!key_given) o.key_mask = oxcatch::key_bit::kDefaultMask;
  // Exactly one of a command or a console screen must be given.
  if (o.vcsa.empty() && o.command.empty()) return usageError("no command to run");
  if (!o.vcsa.empty() && !o.command.empty()) {
    return usageError("'--vcsa' reads a console; it runs no command");
  }
  return parsed;
}

}  // namespace oxcatch_run
