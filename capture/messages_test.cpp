#include "capture/messages.h"

#include <gtest/gtest.h>

namespace oxcatch::text {
namespace {

TEST(StatusReport, NamesKeysInFixedOrderAndTheFormat) {
  struct Case {
    uint8_t mode, mask, format;
    const char* expected;
  };
  const Case cases[] = {
      {1, 0x05, 0, "Press CTRL RIGHT-SHIFT to Capture Screen.\r\nSaving ORNATEX format files.\r\n"},
      {1, 0x0F, 1,
       "Press ALT CTRL LEFT-SHIFT RIGHT-SHIFT to Capture Screen.\r\n"
       "Saving ANSI format files.\r\n"},
      {1, 0x00, 2, "Press to Capture Screen.\r\nSaving ASCII format files.\r\n"},
      {2, 0x05, 3, "Capture Single Screen.\r\nSaving COM format files.\r\n"},
      {3, 0x05, 1, "Capture Screens on Intervals.\r\nSaving ANSI format files.\r\n"},
      {0, 0x05, 1, "Screen capture is disabled.\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statusReport(c.mode, c.mask, c.format), c.expected);
  }
}

TEST(HelpText, TabsAndBlankLinesSitWhereTheyBelong) {
  const std::string help = helpText();
  EXPECT_EQ(help.substr(0, 25), "Available commands are:\r\n");
  EXPECT_NE(help.find("    /UNLOAD\t\tUnload/Remove OXCATCH from memory (if possible).\r\n"),
            std::string::npos);
  EXPECT_NE(help.find("    /INTERVAL [time]\tSimilar to SINGLE, but repeatedly captures every\r\n"
                      "\t\t\t  time interval specified.\r\n"),
            std::string::npos);
  EXPECT_NE(help.find("saved.\r\n\n    /ANSI /ASCII /COM or /ORNATEX  <-  File formats available "
                      "for saving.\r\n\nExample:\r\n"),
            std::string::npos);
  EXPECT_EQ(help.substr(help.size() - 22), "1 minute 30 seconds)\r\n");
  EXPECT_EQ(help.find("/MINMODE"), std::string::npos);
}

TEST(UnknownWord, QuotesTheWord) {
  EXPECT_EQ(unknownWord("/X"), "Unknown keyword \"/X\" on command line.  Aborted.\r\n");
}

}  // namespace
}  // namespace oxcatch::text
