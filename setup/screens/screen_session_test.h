// A run of OXSETUP on a stand-in editor executable for the screens' tests: start, type keys,
// read the screen and what the save wrote into the file.
#pragma once
#include <cstddef>
#include <set>
#include <string>

#include "platform/core/cp437.h"
#include "platform/harness/harness.h"
#include "setup/program.h"
#include "tools/mkeditor/editor_image.h"

namespace oxsetup::testing {

struct ScreenSession {
  static constexpr const char* kExe = "ORNATEX.EXE";
  pc::Harness h;
  mkeditor::EditorImage image;

  explicit ScreenSession(const mkeditor::EditorSettings& settings = {},
                         pc::MachineConfig config = {})
      : h(config), image(mkeditor::buildEditor(settings)) {
    h.writeFile(kExe, std::string(image.bytes.begin(), image.bytes.end()));
  }
  // Started and past the file question: the main menu is up.
  void startAtMainMenu() {
    h.start(oxsetupProgram());
    h.type("\r");
  }
  std::string file() const { return h.readFile(kExe); }
  bool fileUnchanged() const {
    return file() == std::string(image.bytes.begin(), image.bytes.end());
  }
  // Positions where the file now differs from the one the session began with.
  std::set<size_t> changedBytes() const {
    const std::string now = file();
    std::set<size_t> out;
    for (size_t i = 0; i < now.size() && i < image.bytes.size(); ++i) {
      if (static_cast<uint8_t>(now[i]) != image.bytes[i]) out.insert(i);
    }
    return out;
  }
  // The saved record's byte at a record offset.
  uint8_t recordByte(size_t offset) const {
    return static_cast<uint8_t>(file()[image.layout.record + offset]);
  }
  size_t recordPosition(size_t offset) const { return image.layout.record + offset; }
  // `count` cells of a row from a column, as UTF-8.
  std::string text(int column, int row, int count) const {
    std::string out;
    for (int c = column; c < column + count; ++c) out += pc::cp437::toUtf8(h.charAt(c, row));
    return out;
  }
  // Rows first..last of the screen, '\n' after each, trailing blanks removed.
  std::string rows(int first, int last) const {
    std::string out;
    for (int r = first; r <= last; ++r) {
      std::string line = h.row(r);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    return out;
  }
};

}  // namespace oxsetup::testing
