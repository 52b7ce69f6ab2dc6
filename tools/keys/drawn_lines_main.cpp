// Checks a screenshot for a rule or a box drawn as lines (see drawn_lines.h).
// Usage: drawn_lines SCREENSHOT.xwd COLUMNS ROWS CELLS [BOX_ROWS]
// The window shown holds COLUMNS x ROWS cells; a horizontal line CELLS long must be there, and
// with BOX_ROWS a box side that high from a line's left end. Exit status 0 when it is, 1 (and
// what was found instead) when not, 2 when the file is not a screenshot.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/keys/drawn_lines.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::cerr << "usage: drawn_lines SCREENSHOT.xwd COLUMNS ROWS CELLS [BOX_ROWS]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const auto picture = keys::readXwd(bytes.str());
  if (!picture) {
    std::cerr << "drawn_lines: " << argv[1] << " is not an xwd screenshot\n";
    return 2;
  }
  keys::Wanted wanted;
  wanted.columns = std::stoi(argv[2]);
  wanted.rows = std::stoi(argv[3]);
  wanted.cells = std::stoi(argv[4]);
  if (argc == 6) wanted.box_rows = std::stoi(argv[5]);
  const std::string missing = keys::linesMissing(*picture, wanted);
  if (missing.empty()) return 0;
  std::cout << missing << "\n";
  return 1;
}
