// The oxbanner command: banner text with a font of a library, the list of a library's fonts,
// and the bridge to FIGlet and TOIlet fonts.
#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace oxbanner {

struct Streams {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;             // the text when none is given on the command line
  bool in_is_terminal = false;  // then there is no text to read from `in`
  int out_columns = 0;          // of the terminal `out` goes to (0: none)
};

// Runs the command with its arguments (without the program name). `demo_library` is the
// library used when neither -l nor OXBANNER_LIBRARY names one. Returns the exit code: 0, 1 for
// a failure (a one-line reason on `err`), 2 for a command line it does not take.
int RunBanner(const std::vector<std::string>& args, const std::filesystem::path& demo_library,
              Streams streams);

}  // namespace oxbanner
