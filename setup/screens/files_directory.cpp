// Files Directory: where the editor looks for its fonts file, pick list and help file.
#include <string>

#include "setup/screens/screens.h"
#include "setup/ui/cells.h"
#include "setup/ui/text.h"

namespace oxsetup {
namespace {

constexpr int kWindowLeft = 10, kWindowTop = 7, kWindowRight = 70, kWindowBottom = 14;
constexpr int kInputTop = 13, kInputBottom = 14;
constexpr int kHelpRow = 21;
constexpr size_t kLongestAnswer = 255;
constexpr std::string_view kCurrentDirectory = ".";

// A lone "." means the current directory (stored empty); anything else loses its trailing
// blanks, is upper-cased and ends in a backslash unless it is empty.
std::string storedDirectory(std::string answer) {
  if (answer == kCurrentDirectory) answer.clear();
  while (!answer.empty() && answer.back() == ' ') answer.pop_back();
  upperCase(answer);
  if (!answer.empty() && answer.back() != '\\') answer.push_back('\\');
  return answer;
}

}  // namespace

void filesDirectoryScreen(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  pc::Console& c = s.console;
  PString<64>& directory = s.config.record.files_directory;
  s.kit.openWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, kNormalAttribute);
  h.writeMarked("Change Directory for Ornatex Files:\r\n\nCurrent Path is: ~");
  h.writeLine(directory.length == 0 ? "<current directory>" : directory.text());
  h.writeMarked(
      "\nEnter new path, a period (~.~) to use current directory, \r\n"
      "or press [ENTER] to leave unchanged:\r\n");
  c.window(1, 1, kScreenColumns, kScreenRows);
  c.gotoXY(1, kHelpRow);
  h.writeMarked(
      "Ornatex looks in this directory for its fonts database file (OXFONTS.OXF),\r\n"
      "its pick list (ORNATEX.PCK) and its help file (ORNATEXR.HLP).  When it is\r\n"
      "blank, Ornatex looks in the current directory only; if the files are there,\r\n"
      "leave this blank.  If these files are not in the current directory, Ornatex\r\n"
      "turns off fonts, creates a local pick list, and will not display context help.");
  h.cursorOn();
  c.window(kWindowLeft, kInputTop, kWindowRight, kInputBottom);
  c.clearToEndOfLine();
  c.gotoXY(1, 1);
  const std::string answer = c.readLine(kLongestAnswer);
  if (!answer.empty()) {
    directory.set(storedDirectory(answer));
    s.unchanged = false;
  }
  c.window(1, kHelpRow, kScreenColumns, kScreenRows);
  c.clearScreen();
  s.kit.closeWindows(1);
}

}  // namespace oxsetup
