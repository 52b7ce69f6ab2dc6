/*
 * Tests the configuration area steps against editor executables built in memory by
 * mkeditor::buildEditor, whose layout reports where it placed the relocation table, data segment,
 * area, record and block. Most tests wrap the image bytes in a MemoryFile and call locateArea,
 * then loadConfiguration, with the AreaLocation the first fills, and sometimes saveConfiguration
 * with that same location. Broken executables come from a builder defect or from cutting or
 * overwriting bytes after building, and each must end in one expected AreaFailure. The rest cover
 * page-layer limiting, target-name rules, failure messages and block scrambling.
 */
#include "setup/config_area/area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "tools/mkeditor/editor_image.h"

namespace oxsetup {
namespace {

// A file held in memory, positioned like a DOS handle: seeking past the end is allowed and a
// read there brings fewer bytes.
class MemoryFile : public TargetFile {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool seek(uint32_t position) override {
    pos_ = position;
    return true;
  }
  // A read that reaches the end copies what is there, advances by that much and returns false,
  // which is how truncated files surface as short reads.
  bool read(std::span<uint8_t> out) override {
    const size_t have = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
    const size_t n = std::min(have, out.size());
    std::copy_n(bytes_.begin() + static_cast<long>(std::min<size_t>(pos_, bytes_.size())), n,
                out.begin());
    pos_ += static_cast<uint32_t>(n);
    return n == out.size();
  }
  // write_budget_ caps the bytes accepted over the file's lifetime, so a test can force a short
  // write partway through a save; writing past the end grows the vector and zero-fills any gap
  // left by a seek.
  bool write(std::span<const uint8_t> in) override {
    const size_t n = std::min(in.size(), write_budget_);
    write_budget_ -= n;
    if (bytes_.size() < pos_ + n) bytes_.resize(pos_ + n);
    std::copy_n(in.begin(), n, bytes_.begin() + pos_);
    pos_ += static_cast<uint32_t>(n);
    return n == in.size();
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t write_budget_ = SIZE_MAX;

 private:
  std::vector<uint8_t> bytes_;
  uint32_t pos_ = 0;
};

// Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function returning a value, so
// a failure here is reported and the test carries on with whatever was filled.
LoadedConfiguration loadOrFail(MemoryFile& file, AreaLocation& where) {
  LoadedConfiguration config;
  EXPECT_EQ(locateArea(file, where), AreaFailure::kNone);
  EXPECT_EQ(loadConfiguration(file, where, config), AreaFailure::kNone);
  return config;
}

TEST(ConfigArea, LocatesAndLoadsTheStandInEditorsSettings) {
  mkeditor::EditorSettings settings;
  settings.record.page_layers = 3;
  settings.record.files_directory.set("C:\\ART\\");
  settings.mouse_buttons = {2, 0, 1};
  settings.current_keys[5] = std::string("\0\x48", 2);
  const mkeditor::EditorImage image = mkeditor::buildEditor(settings);
  MemoryFile file(image.bytes);
  AreaLocation where;
  LoadedConfiguration config = loadOrFail(file, where);

  EXPECT_EQ(where.area, image.layout.area);
  EXPECT_EQ(where.block, image.layout.block);
  EXPECT_EQ(where.block_length, image.layout.block_length);
  EXPECT_EQ(recordBytes(config.record), recordBytes(settings.record));
  EXPECT_EQ(config.record.files_directory.text(), "C:\\ART\\");
  EXPECT_EQ(config.block.fields.mouse_buttons, settings.mouse_buttons);
  EXPECT_EQ(config.block.fields.command_keys[5].current.text(), std::string("\0\x48", 2));
  // The factory key of entry 0 is expected to equal the key set as current for entry 5, so the
  // comparison also checks that the factory half of an entry is read apart from the current half.
  EXPECT_EQ(config.block.fields.command_keys[0].factory.text(), std::string("\0\x48", 2));
  EXPECT_EQ(config.block.bytes.size(), image.layout.block_length);
}

TEST(ConfigArea, FollowsPositionsPast64KiB) {
  mkeditor::EditorSettings settings;
  settings.header_paragraphs = 0x1004;  // the load image starts at 65600
  settings.record.page_layers = 3;
  const mkeditor::EditorImage image = mkeditor::buildEditor(settings);
  MemoryFile file(image.bytes);
  AreaLocation where;
  LoadedConfiguration config = loadOrFail(file, where);
  EXPECT_GT(where.area, 0xFFFFu);
  EXPECT_EQ(where.area, image.layout.area);
  EXPECT_EQ(where.block, image.layout.block);
  EXPECT_EQ(uint16_t{config.record.page_layers}, 3);
  config.record.page_layers = 4;
  ASSERT_EQ(saveConfiguration(file, where, config), AreaFailure::kNone);
  // page_layers is a little-endian word, so its first byte at record + 293 holds the low byte, 4.
  EXPECT_EQ(file.bytes()[image.layout.record + offsetof(ConfigRecord, page_layers)], 4);
}

TEST(ConfigArea, StandInFactoryKeysAreDistinct) {
  auto keys = mkeditor::EditorSettings::factoryKeys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  for (const std::string& k : keys) EXPECT_LE(k.size(), 2u);
}

struct Refusal {
  const char* name;
  mkeditor::Defect defect;
  std::function<void(std::vector<uint8_t>&, const mkeditor::EditorLayout&)> spoil;
  AreaFailure expected;
};

// Truncating the image is the main way to produce each short read that locateArea and
// loadConfiguration must report as kVersion.
void cutAt(std::vector<uint8_t>& f, uint32_t n) {
  f.resize(n);
}
// Writes a little-endian word into the image; offset 6 is the header's relocation count N.
void setWord(std::vector<uint8_t>& f, uint32_t at, uint16_t w) {
  f[at] = static_cast<uint8_t>(w);
  f[at + 1] = static_cast<uint8_t>(w >> 8);
}

TEST(ConfigArea, RefusesBrokenExecutablesWithTheRightFailure) {
  using mkeditor::Defect;
  using L = mkeditor::EditorLayout;
  using F = std::vector<uint8_t>;
  const auto none = [](F&, const L&) {};
  const Refusal cases[] = {
      {"empty file", Defect::kNone, [](F& f, const L&) { cutAt(f, 0); }, AreaFailure::kVersion},
      {"header cut", Defect::kNone, [](F& f, const L&) { cutAt(f, 27); }, AreaFailure::kVersion},
      {"relocation table cut", Defect::kNone,
       [](F& f, const L& l) { cutAt(f, l.relocation_table + 7); }, AreaFailure::kVersion},
      {"segment word missing", Defect::kNone, [](F& f, const L&) { cutAt(f, 64); },
       AreaFailure::kVersion},
      {"data words cut", Defect::kNone, [](F& f, const L& l) { cutAt(f, l.data_segment + 7); },
       AreaFailure::kVersion},
      {"marker cut", Defect::kNone, [](F& f, const L& l) { cutAt(f, l.area + 149); },
       AreaFailure::kVersion},
      {"version word cut", Defect::kNone, [](F& f, const L& l) { cutAt(f, l.area + 151); },
       AreaFailure::kVersion},
      {"record cut", Defect::kNone, [](F& f, const L& l) { cutAt(f, l.record + 540); },
       AreaFailure::kVersion},
      {"block cut", Defect::kNone, [](F& f, const L& l) { cutAt(f, l.block + l.block_length - 1); },
       AreaFailure::kVersion},
      {"no relocation entries", Defect::kNone, [](F& f, const L&) { setWord(f, 6, 0); },
       AreaFailure::kVersion},
      {"one relocation entry", Defect::kOneRelocation, none, AreaFailure::kVersion},
      {"relocation count beyond the file", Defect::kNone,
       [](F& f, const L&) { setWord(f, 6, 0xFFFF); }, AreaFailure::kVersion},
      {"marker wrong", Defect::kWrongMarker, none, AreaFailure::kMarker},
      {"version wrong", Defect::kWrongVersion, none, AreaFailure::kVersion},
      {"next-to-last entry leads elsewhere", Defect::kMisdirectedRelocation, none,
       AreaFailure::kMarker},
      {"block too short for its fields", Defect::kShortBlock, none, AreaFailure::kVersion},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    mkeditor::EditorSettings settings;
    settings.defect = c.defect;
    mkeditor::EditorImage image = mkeditor::buildEditor(settings);
    c.spoil(image.bytes, image.layout);
    MemoryFile file(image.bytes);
    AreaLocation where;
    AreaFailure got = locateArea(file, where);
    // loadConfiguration runs only after a successful locate, because it needs the location that
    // locateArea fills.
    if (got == AreaFailure::kNone) {
      LoadedConfiguration config;
      got = loadConfiguration(file, where, config);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ConfigArea, FailureMessagesAreTheEditorsWords) {
  EXPECT_EQ(versionText(), "4.60");
  EXPECT_EQ(failureMessage(AreaFailure::kVersion),
            "\r\n\nFile specified is not version 4.60 of Ornatex.");
  // Unlike the other three messages, this one has no leading carriage return and line feeds.
  EXPECT_EQ(failureMessage(AreaFailure::kMarker), "Seek error accessing configuration data.");
  EXPECT_EQ(failureMessage(AreaFailure::kSeek), "\r\n\nError while seeking configuration data.");
  EXPECT_EQ(failureMessage(AreaFailure::kWrite), "\r\n\nError saving configuration data.");
}

// Byte-identical output shows that reading, descrambling, rebuilding the plain block and
// scrambling it again reproduce the stored bytes exactly.
TEST(ConfigArea, SavingUnchangedSettingsRewritesTheSameBytes) {
  const mkeditor::EditorImage image = mkeditor::buildEditor();
  MemoryFile file(image.bytes);
  AreaLocation where;
  LoadedConfiguration config = loadOrFail(file, where);
  ASSERT_EQ(saveConfiguration(file, where, config), AreaFailure::kNone);
  EXPECT_EQ(file.bytes(), image.bytes);
}

TEST(ConfigArea, SavingChangesOnlyTheRecordAndTheBlockAndKeepsUnusedBytes) {
  mkeditor::EditorSettings settings;
  settings.record.editor_byte_275 = 0x99;
  settings.record.editor_bytes_288 = {0xAA, 0xBB, 0xCC};
  settings.record.editor_bytes_392 = {0xDD, 0xEE};
  settings.record.color_set_mono[45] = 0x5C;
  const mkeditor::EditorImage image = mkeditor::buildEditor(settings);
  MemoryFile file(image.bytes);
  AreaLocation where;
  LoadedConfiguration config = loadOrFail(file, where);

  config.record.page_layers = 2;
  config.record.files_directory.set("D:\\");
  config.record.color_set_color[0] = 0x12;
  config.block.fields.mouse_buttons = {1, 1, 1};
  config.block.fields.command_keys[73].current.set("ab");
  ASSERT_EQ(saveConfiguration(file, where, config), AreaFailure::kNone);

  const std::vector<uint8_t>& after = file.bytes();
  // Equal sizes show that the save wrote in place and did not grow the file.
  ASSERT_EQ(after.size(), image.bytes.size());
  // Every byte outside the 541-byte record and the block must match the original image.
  for (size_t i = 0; i < after.size(); ++i) {
    const bool in_record = i >= image.layout.record && i < image.layout.record + 541;
    const bool in_block =
        i >= image.layout.block && i < image.layout.block + image.layout.block_length;
    if (!in_record && !in_block) {
      ASSERT_EQ(after[i], image.bytes[i]) << "byte " << i;
    }
  }
  // Loading again from the saved bytes checks both the edits and the record bytes the utility does
  // not use.
  MemoryFile reread(after);
  LoadedConfiguration again = loadOrFail(reread, where);
  EXPECT_EQ(uint16_t{again.record.page_layers}, 2);
  EXPECT_EQ(again.record.files_directory.text(), "D:\\");
  EXPECT_EQ(again.record.editor_byte_275, 0x99);
  EXPECT_EQ(again.record.editor_bytes_288, settings.record.editor_bytes_288);
  EXPECT_EQ(again.record.editor_bytes_392, settings.record.editor_bytes_392);
  EXPECT_EQ(again.record.color_set_mono[45], 0x5C);
  EXPECT_EQ(again.block.fields.mouse_buttons, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(again.block.fields.command_keys[73].current.text(), "ab");
  // The editor's own block bytes, inside and past the fields, are as they were.
  LoadedConfiguration before;
  MemoryFile original(image.bytes);
  before = loadOrFail(original, where);
  EXPECT_EQ(again.block.fields.editor_bytes_28, before.block.fields.editor_bytes_28);
  EXPECT_TRUE(std::equal(again.block.bytes.begin() + kExtendedFieldsBytes, again.block.bytes.end(),
                         before.block.bytes.begin() + kExtendedFieldsBytes));
}

TEST(ConfigArea, ShortWriteIsReportedAsSaveError) {
  const mkeditor::EditorImage image = mkeditor::buildEditor();
  MemoryFile file(image.bytes);
  AreaLocation where;
  LoadedConfiguration config = loadOrFail(file, where);
  // The record's 541 bytes fit in 600, leaving 59 for the block, which needs at least 775 bytes.
  file.write_budget_ = 600;  // the record goes whole, the block only in part
  EXPECT_EQ(saveConfiguration(file, where, config), AreaFailure::kWrite);
}

TEST(ConfigArea, SaveLimitsPageLayersToTheWorksheet) {
  struct Case {
    uint16_t width, rows, layers, stored;
  };
  // Expected counts keep width × rows × layers within kPageLayerCellLimit: 160×100 is 16000 cells,
  // so 8 layers become 1; 160×50 is 8000, so 8 become 2; 80×25 is 2000, so 8 layers make exactly
  // 16000 and stay.
  const Case cases[] = {{160, 100, 8, 1},
                        {80, 25, 8, 8},
                        {160, 50, 8, 2},
                        {80, 100, 2, 2},
                        {160, 100, 1, 1},
                        // The 32-bit product wraps to a negative number: nothing is taken off.
                        {0x8000, 0x8000, 2, 2}};
  for (const Case& c : cases) {
    ConfigRecord r = builtInRecord();
    r.sheet_width = c.width;
    r.sheet_rows = c.rows;
    r.page_layers = c.layers;
    limitPageLayers(r);
    EXPECT_EQ(uint16_t{r.page_layers}, c.stored) << c.width << "x" << c.rows << "x" << c.layers;
  }
}

TEST(ConfigArea, TargetNameRules) {
  struct Case {
    std::string answer;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"", "ORNATEX.EXE"},
      {"ornatex", "ORNATEX.EXE"},
      {"c:\\tools\\ornatex", "C:\\TOOLS\\ORNATEX.EXE"},
      {"c:\\v1.2\\ornatex", "C:\\V1.2\\ORNATEX.EXE"},
      {"c:ornatex", "C:ORNATEX.EXE"},
      {"my~ed", "MY^ED.EXE"},
      {"ornatex.exe", "ORNATEX.EXE"},
      {"ornatex.com", std::nullopt},
      {"ornatex.", std::nullopt},
      // ".EXE" appended to 252 characters passes the 255-character limit and is cut.
      {std::string(251, 'a'), std::string(251, 'A') + ".EXE"},
      {std::string(252, 'a'), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(targetFileName(c.answer), c.name) << c.answer;
}

TEST(ConfigArea, ScramblingIsItsOwnInverseWithTheEditorsKeys) {
  // k(1) = 5Ah × 5 + 3Bh = 509 mod 256 = FDh, and k(2) = FDh × 5 + 3Bh = 1324 mod 256 = 2Ch.
  EXPECT_EQ(scrambleKey(0), 0x5A);
  EXPECT_EQ(scrambleKey(1), 0xFD);
  EXPECT_EQ(scrambleKey(2), 0x2C);
  std::vector<uint8_t> block(300);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> stored = block;
  scrambleBlock(stored);
  EXPECT_EQ(stored[0], 0x00 ^ 0x5A);
  EXPECT_EQ(stored[2], 0x02 ^ 0x2C);
  for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(stored[i], block[i] ^ scrambleKey(i));
  // Scrambling again XORs each byte with the same key, restoring the plain bytes.
  scrambleBlock(stored);
  EXPECT_EQ(stored, block);
}

}  // namespace
}  // namespace oxsetup
