// The kill test's worker. In a folder of its own:
//   ox_killtest fonts|setup FOLDER init    writes the first file
//   ox_killtest fonts|setup FOLDER run     rewrites (OXFONTS moves a font) or saves (OXSETUP
//                                          flips the keyboard driver) over and over
//   ox_killtest fonts|setup FOLDER once    the same, once
//   ox_killtest fonts|setup FOLDER check   exit 0 when the file is one a finished run could
//                                          leave, 1 when it is torn; says whether a temporary
//                                          file was left
// kill_test.sh kills `run` at random moments and checks after each kill.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/harness/harness.h"
#include "setup/program.h"
#include "tools/mkeditor/editor_image.h"

namespace {

const std::string kLibrary = "OXFONTS.OXF";
const std::string kExe = "ORNATEX.EXE";

std::vector<std::string> Fonts() {
  using oxfonts::testing::FontBytes;
  // Large enough that a rewrite takes a good share of each run.
  return {FontBytes("ALPHA", 376), FontBytes("BRAVO", 300), FontBytes("CHARLIE", 200),
          FontBytes("DELTA", 376), FontBytes("ECHO", 360)};
}

// Every library a finished rewrite can leave: the fonts in any order.
std::set<std::string> WholeLibraries() {
  std::vector<std::string> fonts = Fonts();
  std::sort(fonts.begin(), fonts.end());
  std::set<std::string> out;
  do {
    out.insert(oxfonts::testing::LibraryBytes(fonts));
  } while (std::next_permutation(fonts.begin(), fonts.end()));
  return out;
}

std::string Editor(bool driver_on) {
  mkeditor::EditorSettings settings;
  settings.record.extended_driver_on = driver_on ? 1 : 0;
  const std::vector<uint8_t> bytes = mkeditor::buildEditor(settings).bytes;
  return {bytes.begin(), bytes.end()};
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ox_killtest fonts|setup FOLDER init|run|once|check\n");
    return 2;
  }
  const std::string what = argv[1], action = argv[3];
  const std::filesystem::path folder = argv[2];
  const bool fonts = what == "fonts";
  const std::string file = fonts ? kLibrary : kExe;
  if (action == "init") {
    std::filesystem::create_directories(folder);
    Write(folder / file, fonts ? oxfonts::testing::LibraryBytes(Fonts()) : Editor(true));
    return 0;
  }
  if (action == "run" || action == "once") {
    pc::MachineConfig config;
    config.drive_c = folder;
    for (;;) {
      pc::Harness h(config);
      if (fonts) {
        h.start(oxfontsProgram());
        for (const char* key : {"m", "a", "e", "q"}) h.type(key);  // A goes behind E
      } else {
        h.start(oxsetupProgram(), "*");
        for (const char* key : {"\r", "y", "n", "q", "y"}) h.type(key);  // flip the driver
      }
      if (h.running() || h.exitCode() != 0) return 1;
      if (action == "once") return 0;
    }
  }
  const std::string now = Read(folder / file);
  const bool whole =
      fonts ? WholeLibraries().contains(now) : now == Editor(true) || now == Editor(false);
  std::set<std::string> others;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().filename() != file) others.insert(e.path().filename().string());
  }
  std::printf("%s%s\n", whole ? "whole" : "TORN", others.empty() ? "" : " temp");
  return whole ? 0 : 1;
}
