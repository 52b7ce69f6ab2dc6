// The configuration area inside the editor's executable, found through the MZ header, the
// relocation table and the data segment's words, then the record and the extended block loaded
// and saved. The input is the executable.
//
// Invariants:
// - finding and loading only read;
// - a save writes only the record's and the block's bytes, and saving settings as loaded
//   changes nothing but the page layers the save limits;
// - what was saved loads back as it was saved, and saving it again leaves the file as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "setup/config_area/area.h"
#include "setup/config_area/record.h"

namespace {

using namespace oxsetup;

constexpr uint32_t kPageLayersField = offsetof(ConfigRecord, page_layers);

// The executable in memory, read and written as DOS would: a seek may pass the end, a read past
// it comes up short, a write past it makes the file longer.
class MemoryTarget : public TargetFile {
 public:
  explicit MemoryTarget(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool seek(uint32_t position) override {
    position_ = position;
    return true;
  }
  bool read(std::span<uint8_t> out) override {
    if (position_ > bytes_.size() || bytes_.size() - position_ < out.size()) return false;
    std::copy_n(bytes_.begin() + position_, out.size(), out.begin());
    position_ += out.size();
    return true;
  }
  bool write(std::span<const uint8_t> in) override {
    FUZZ_CHECK(writable);
    if (position_ + in.size() > bytes_.size()) bytes_.resize(position_ + in.size());
    std::copy(in.begin(), in.end(), bytes_.begin() + position_);
    position_ += in.size();
    return true;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool writable = false;

 private:
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;
};

bool SameSettings(const LoadedConfiguration& a, const LoadedConfiguration& b) {
  return recordBytes(a.record) == recordBytes(b.record) &&
         plainBytes(a.block) == plainBytes(b.block);
}

bool SameLocation(const AreaLocation& a, const AreaLocation& b) {
  return a.area == b.area && a.block == b.block && a.block_length == b.block_length;
}

// Finds and loads the area of `file` without writing.
bool Load(MemoryTarget& file, AreaLocation& where, LoadedConfiguration& config) {
  file.writable = false;
  if (locateArea(file, where) != AreaFailure::kNone) return false;
  return loadConfiguration(file, where, config) == AreaFailure::kNone;
}

// Saves, and checks that no byte outside the record and the block changed.
MemoryTarget Save(const MemoryTarget& before, const AreaLocation& where,
                  LoadedConfiguration& config) {
  MemoryTarget after(before.bytes());
  after.writable = true;
  FUZZ_CHECK(saveConfiguration(after, where, config) == AreaFailure::kNone);
  const uint64_t record = uint64_t{where.area} + kAreaRecordOffset;
  auto owned = [&](uint64_t i) {
    return (i >= record && i < record + kConfigRecordBytes) ||
           (i >= where.block && i < uint64_t{where.block} + where.block_length);
  };
  FUZZ_CHECK(after.bytes().size() == before.bytes().size());
  for (size_t i = 0; i < before.bytes().size(); ++i) {
    if (!owned(i)) FUZZ_CHECK(after.bytes()[i] == before.bytes()[i]);
  }
  return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryTarget file(std::vector<uint8_t>(data, data + size));
  AreaLocation where;
  LoadedConfiguration loaded;
  if (!Load(file, where, loaded)) return 0;

  // Saved as loaded: only the page layers may change.
  LoadedConfiguration config = loaded;
  MemoryTarget saved = Save(file, where, config);
  const uint64_t layers = uint64_t{where.area} + kAreaRecordOffset + kPageLayersField;
  for (size_t i = 0; i < file.bytes().size(); ++i) {
    if (i != layers && i != layers + 1) FUZZ_CHECK(saved.bytes()[i] == file.bytes()[i]);
  }

  // Changed settings: every text at its longest, the worksheet at its largest, other keys.
  config.record.files_directory.set(std::string(64, 'D'));
  config.record.listing_path.set(std::string(127, 'L'));
  config.record.sheet_width = 0x7FFF;
  config.record.page_layers = 0xFFFF;
  config.block.fields.mouse_buttons = {2, 0, 1};
  config.block.fields.command_keys[0].current.set(std::string("\x00\x3B", 2));
  MemoryTarget changed = Save(saved, where, config);

  AreaLocation where_again;
  LoadedConfiguration reloaded;
  // The location may run through the saved bytes themselves (a relocation inside the record);
  // then the file leads elsewhere and nothing more is asked of it.
  if (!Load(changed, where_again, reloaded) || !SameLocation(where, where_again)) return 0;
  FUZZ_CHECK(SameSettings(reloaded, config));
  MemoryTarget resaved = Save(changed, where, reloaded);
  FUZZ_CHECK(resaved.bytes() == changed.bytes());
  return 0;
}
