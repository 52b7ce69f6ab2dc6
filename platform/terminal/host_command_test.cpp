/*
 * Checks that host options come off the command line and the rest reaches the program. It also
 * checks that help, version and unknown options end the command with the right status and texts,
 * and that over-long tails and names with blanks are refused.
 */
#include "platform/terminal/host_command.h"

#include <gtest/gtest.h>

namespace term {
namespace {

constexpr CommandInfo kInfo{"oxcatch", "[OPTIONS]", "Captures screens.", ""};

// Puts the command's name in front as argv[0], which the reader skips.
HostCommandLine read(std::vector<const char*> args, SessionOptions& options) {
  args.insert(args.begin(), "oxcatch");
  return readHostCommandLine(static_cast<int>(args.size()), args.data(), kInfo, options);
}

// A lone "-" is too short to be an option and goes to the program. After "--", even "--quiet"
// does, which leaves the bell on.
TEST(HostCommandLine, HostOptionsComeOffAndTheProgramKeepsTheRest) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> kept;
    bool bell;
  } cases[] = {
      {{"/SINGLE", "--quiet", "5"}, {"/SINGLE", "5"}, false},
      {{"art/FONTS"}, {"art/FONTS"}, true},
      {{"--", "--quiet", "-x"}, {"--quiet", "-x"}, true},
      {{"-"}, {"-"}, true},
  };
  for (const Case& c : cases) {
    SessionOptions options;
    const HostCommandLine line = read(c.args, options);
    EXPECT_FALSE(line.exit_code);
    EXPECT_EQ(line.arguments, c.kept);
    EXPECT_EQ(options.bell, c.bell);
  }
}

TEST(HostCommandLine, HelpAndVersionEndAtOnceAndAnUnknownOptionIsRefused) {
  struct Case {
    const char* arg;
    int code;
    const char* out_has;
    const char* err_has;
  } cases[] = {
      {"--help", 0, "Usage: oxcatch [--quiet] [OPTIONS]\nCaptures screens.", ""},
      {"-h", 0, "Ctrl-] then q", ""},
      {"--version", 0, "oxcatch (Ornatex companions) ", ""},
      {"--bogus", 2, "", "oxcatch: unknown option '--bogus'\nUsage: oxcatch"},
      {"-q", 2, "", "unknown option '-q'"},
  };
  for (const Case& c : cases) {
    SessionOptions options;
    // Each option sits between two program words, and the texts and code must come from the option
    // alone.
    const HostCommandLine line = read({"/ANSI", c.arg, "/BAD"}, options);
    ASSERT_TRUE(line.exit_code) << c.arg;
    EXPECT_EQ(*line.exit_code, c.code) << c.arg;
    // An empty expected text is found in any string, so those cases check only the other stream.
    EXPECT_NE(line.out.find(c.out_has), std::string::npos) << c.arg << ": " << line.out;
    EXPECT_NE(line.err.find(c.err_has), std::string::npos) << c.arg << ": " << line.err;
  }
}

TEST(HostCommandLine, ATailLongerThanDosPassesIsRefusedNotCut) {
  std::string err;
  std::vector<std::string> words(21, "/ANSI");  // 21 x 6 = 126 characters: fits exactly
  EXPECT_EQ(commandTail(words, kInfo, err)->size(), 126u);
  words.push_back("/BAD");
  // Adding " /BAD" makes 131 characters, over the limit, so nothing is returned and err holds the
  // reason.
  EXPECT_FALSE(commandTail(words, kInfo, err));
  EXPECT_EQ(
      err,
      "oxcatch: the command line is 131 characters long; DOS passes at most 126 to a program\n");
}

TEST(HostCommandLine, ANameWithABlankIsRefusedSinceDosWouldCutIt) {
  struct Case {
    const char* name;
    bool reaches;
  } cases[] = {
      {"LIB.OXF", true},     {"/home/me/art/fonts.oxf", true},
      {"my lib.oxf", false}, {"/home/me/my art/LIB", false},
      {"tab\there", false},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(nameReachesDos(c.name, kInfo, err), c.reaches) << c.name;
    // The reason is set exactly when the name is refused, and left empty otherwise.
    EXPECT_EQ(err.empty(), c.reaches) << c.name;
  }
  std::string err;
  nameReachesDos("my lib.oxf", kInfo, err);
  EXPECT_EQ(err,
            "oxcatch: 'my lib.oxf' holds a blank, where DOS would cut the name; rename or link it "
            "without one\n");
}

}  // namespace
}  // namespace term
