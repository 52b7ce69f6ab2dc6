// The stand-in editor must be a program a real DOS loads and runs: its relocated data
// segment is the one the configuration utility finds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/mkeditor/editor_image.h"

namespace {

namespace fs = std::filesystem;

// The shell's command -v exits with 0 only when dosbox is found on the path.
bool dosboxInstalled() {
  return std::system("command -v dosbox >/dev/null 2>&1") == 0;
}

// Binary mode keeps DOS's CRLF line ends, so the output is compared byte for byte.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(StandInEditor, RunsInRealDosAndPrintsItsSettings) {
  if (!dosboxInstalled()) GTEST_SKIP() << "dosbox is not installed";
  // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own writable buffer
  // is passed.
  std::string pattern = (fs::temp_directory_path() / "mkeditor-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  mkeditor::EditorSettings settings;
  settings.record.page_layers = 5;
  settings.record.sheet_width = 160;
  settings.record.sheet_rows = 100;
  settings.record.editor_file_name.set("MYED.EXE");
  settings.mouse_buttons = {2, 0, 1};
  const mkeditor::EditorImage image = mkeditor::buildEditor(settings);
  {
    std::ofstream f(dir / "ORNATEX.EXE", std::ios::binary);
    f.write(reinterpret_cast<const char*>(image.bytes.data()),
            static_cast<std::streamsize>(image.bytes.size()));
  }
  // The runner gets a 60-second limit and the directory to mount. The redirect to OUT.TXT happens
  // inside DOS, so the file holds exactly what the program printed.
  const std::string command =
      std::string(OX_DOSBOX_RUNNER) + " -t 60 '" + dir.string() + "' 'ORNATEX.EXE > OUT.TXT'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(slurp(dir / "OUT.TXT"), mkeditor::expectedOutput(settings));
  // Fixing the literal text means a wrong program and a matching wrong expectedOutput cannot pass
  // together.
  EXPECT_EQ(mkeditor::expectedOutput(settings),
            "Ornatex stand-in editor\r\nEditor file: MYED.EXE\r\nPage layers: 5\r\n"
            "Worksheet: 160 x 100\r\nMouse buttons: 2 0 1\r\n");
  fs::remove_all(dir);
}

// Runs the built command-line tool and expects the same bytes that buildEditor gives for the
// settings its flags name.
TEST(StandInEditor, CommandLineToolWritesTheChosenSettings) {
  std::string pattern = (fs::temp_directory_path() / "mkeditor-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string command = std::string(OX_MKEDITOR) +
                              " --driver off --page-layers 4 --sheet 160x50 --mouse 1,2,0 '" +
                              (dir / "ED.EXE").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  mkeditor::EditorSettings settings;
  // "--driver off" corresponds to extended_driver_on set to 0.
  settings.record.extended_driver_on = 0;
  settings.record.page_layers = 4;
  settings.record.sheet_width = 160;
  settings.record.sheet_rows = 50;
  settings.mouse_buttons = {1, 2, 0};
  const std::vector<uint8_t> want = mkeditor::buildEditor(settings).bytes;
  EXPECT_EQ(slurp(dir / "ED.EXE"), std::string(want.begin(), want.end()));
  // Button 3 is out of range, so the tool must exit nonzero. Its error text is discarded here.
  const std::string bad =
      std::string(OX_MKEDITOR) + " --mouse 3,0,0 '" + (dir / "BAD.EXE").string() + "' 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  // The usage error exits before the output file is opened, so nothing is written.
  EXPECT_FALSE(fs::exists(dir / "BAD.EXE"));
  fs::remove_all(dir);
}

}  // namespace
