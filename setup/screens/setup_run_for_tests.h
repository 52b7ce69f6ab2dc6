// A run of OXSETUP on a stand-in editor executable in a headless machine, for the screens'
// tests: it starts at the main menu, and the saved record and block are read back from the
// file.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/harness/harness.h"
#include "setup/config_area/record.h"
#include "setup/program.h"
#include "tools/mkeditor/editor_image.h"

namespace oxsetup::testing {

struct SetupRun {
  pc::Harness h;
  mkeditor::EditorImage image;

  explicit SetupRun(const mkeditor::EditorSettings& settings = {}, pc::MachineConfig config = {})
      : h(config), image(mkeditor::buildEditor(settings)) {
    h.writeFile(kExe, std::string(image.bytes.begin(), image.bytes.end()));
  }

  // Enter takes ORNATEX.EXE; the main menu is up.
  void startAtMenu(std::string_view tail = "") {
    h.start(oxsetupProgram(), tail);
    h.type("\r");
  }

  // Quit/Save, answering the save question with Yes when it comes. True when it came.
  bool quitSaving() {
    h.type("q");
    if (!h.running()) return false;
    EXPECT_EQ(h.row(24).substr(0, 20), "Save changes? (Y/N) ");
    h.type("y");
    EXPECT_EQ(h.exitCode(), 0);
    return true;
  }

  std::string file() const { return h.readFile(kExe); }
  bool fileUnchanged() const {
    return file() == std::string(image.bytes.begin(), image.bytes.end());
  }

  ConfigRecord savedRecord() const {
    const std::string f = file();
    std::array<uint8_t, kConfigRecordBytes> bytes{};
    std::memcpy(bytes.data(), f.data() + image.layout.record, bytes.size());
    return recordFromBytes(bytes);
  }

  std::array<uint8_t, kMouseButtonCount> savedMouseButtons() const {
    const std::string f = file();
    std::vector<uint8_t> block(f.begin() + image.layout.block,
                               f.begin() + image.layout.block + image.layout.block_length);
    scrambleBlock(block);
    ExtendedFields fields;
    std::memcpy(&fields, block.data(), sizeof fields);
    return fields.mouse_buttons;
  }

  // Rows first to last as the harness shows them, trailing blanks removed.
  std::string rows(int first, int last) const {
    std::string out;
    for (int r = first; r <= last; ++r) {
      std::string line = h.row(r);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + '\n';
    }
    return out;
  }

  static constexpr const char* kExe = "ORNATEX.EXE";
};

// The text inside a full-screen frame, columns 4 to 78 of a row (plain ASCII there), trailing
// blanks removed.
inline std::string textAt(const pc::Harness& h, int row) {
  std::string line;
  for (int column = 4; column <= 78; ++column)
    line.push_back(static_cast<char>(h.charAt(column, row)));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Rows first to last inside the frame, '\n' after each.
inline std::string textRows(const pc::Harness& h, int first, int last) {
  std::string out;
  for (int r = first; r <= last; ++r) out += textAt(h, r) + "\n";
  return out;
}

}  // namespace oxsetup::testing
