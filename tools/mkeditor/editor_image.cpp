#include "tools/mkeditor/editor_image.h"

#include <cstring>
#include <map>
#include <stdexcept>

#include "setup/config_area/area.h"

namespace mkeditor {
namespace {

using oxsetup::kParagraph;

constexpr uint16_t kRelocationTable = oxsetup::kMzHeaderBytes;  // right after the header
constexpr uint16_t kStackBytes = 0x100;
constexpr uint16_t kMaxAlloc = 0xFFFF;
constexpr uint32_t kPageBytes = 512;
constexpr size_t kBlockBytes = 800;  // the two fields and some bytes of the editor's own
constexpr size_t kShortBlockBytes = 100;
// Data segment: four words the utility reads, reserved zeros, then the messages and the area.
constexpr uint16_t kDataMessages = 24;
constexpr uint16_t kZeroWordsStart = 16;

// The bytes of the 16-bit code, with labels for jumps and calls.
class Code {
 public:
  void bytes(std::initializer_list<uint8_t> b) { out_.insert(out_.end(), b); }
  void word(uint16_t w) { bytes({static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}); }
  uint16_t here() const { return static_cast<uint16_t>(out_.size()); }
  void label(const std::string& name) { labels_[name] = here(); }
  // A one-byte displacement to a label, resolved at the end.
  void rel8(const std::string& target) {
    fixups_.push_back({here(), target, 1});
    bytes({0});
  }
  void rel16(const std::string& target) {
    fixups_.push_back({here(), target, 2});
    word(0);
  }
  std::vector<uint8_t> finish() {
    for (const Fixup& f : fixups_) {
      const int rel = labels_.at(f.target) - (f.at + f.size);
      if (f.size == 1) {
        if (rel < -128 || rel > 127) throw std::logic_error("jump out of range");
        out_[f.at] = static_cast<uint8_t>(rel);
      } else {
        out_[f.at] = static_cast<uint8_t>(rel);
        out_[f.at + 1] = static_cast<uint8_t>(rel >> 8);
      }
    }
    return out_;
  }

 private:
  struct Fixup {
    uint16_t at;
    std::string target;
    int size;
  };
  std::vector<uint8_t> out_;
  std::map<std::string, uint16_t> labels_;
  std::vector<Fixup> fixups_;
};

// 8086 opcodes the stand-in uses.
namespace op {
constexpr uint8_t kMovAxImm = 0xB8, kMovBxImm = 0xBB, kMovDxImm = 0xBA, kMovSiImm = 0xBE;
constexpr uint8_t kMovAhImm = 0xB4, kMovDlImm = 0xB2, kMovAxMem = 0xA1, kMovAlMem = 0xA0;
constexpr uint8_t kMovSegReg = 0x8E, kModDsAx = 0xD8, kModEsAx = 0xC0;
constexpr uint8_t kMovRm8 = 0x88, kModClAl = 0xC1, kModDlAl = 0xC2;
constexpr uint8_t kXorRm8 = 0x30, kModAhAh = 0xE4, kModChCh = 0xED;
constexpr uint8_t kXorRm16 = 0x31, kModCxCx = 0xC9, kModDxDx = 0xD2;
constexpr uint8_t kXorAlImm = 0x34, kEsPrefix = 0x26, kAddRm8Imm = 0x80, kModDl = 0xC2;
constexpr uint8_t kGroup3 = 0xF7, kModDivBx = 0xF3, kTestRm16 = 0x85, kModAxAx = 0xC0;
constexpr uint8_t kInt = 0xCD, kCall = 0xE8, kRet = 0xC3, kLodsb = 0xAC, kCld = 0xFC;
constexpr uint8_t kJcxz = 0xE3, kLoop = 0xE2, kJnz = 0x75, kPushDx = 0x52, kPopDx = 0x5A,
                  kIncCx = 0x41;
}  // namespace op
constexpr uint8_t kDos = 0x21;
constexpr uint8_t kDosPrintString = 0x09, kDosPrintChar = 0x02;
constexpr uint16_t kDosExitOk = 0x4C00;

struct Messages {
  uint16_t title, file, layers, sheet, by, mouse, newline;
};

constexpr const char* kTitle = "Ornatex stand-in editor\r\n";
constexpr const char* kFile = "Editor file: ";
constexpr const char* kLayers = "\r\nPage layers: ";
constexpr const char* kSheet = "\r\nWorksheet: ";
constexpr const char* kBy = " x ";
constexpr const char* kMouse = "\r\nMouse buttons: ";
constexpr const char* kNewline = "\r\n";

struct CodeLayout {
  std::vector<uint8_t> bytes;
  uint16_t data_immediate;   // offset of the data segment word
  uint16_t block_immediate;  // offset of the block segment word
};

// Prints the title, the editor file name, page layers, worksheet size and mouse buttons.
CodeLayout assemble(const Messages& m, uint16_t record, uint16_t data_paragraph,
                    uint16_t block_paragraph) {
  Code c;
  CodeLayout out{};
  c.bytes({op::kCld, op::kMovAxImm});
  out.data_immediate = c.here();
  c.word(data_paragraph);
  c.bytes({op::kMovSegReg, op::kModDsAx, op::kMovAxImm});
  out.block_immediate = c.here();
  c.word(block_paragraph);
  c.bytes({op::kMovSegReg, op::kModEsAx});
  auto print = [&](uint16_t message) {
    c.bytes({op::kMovDxImm});
    c.word(message);
    c.bytes({op::kMovAhImm, kDosPrintString, op::kInt, kDos});
  };
  auto printWord = [&](uint16_t at) {
    c.bytes({op::kMovAxMem});
    c.word(at);
    c.bytes({op::kCall});
    c.rel16("print_dec");
  };
  print(m.title);
  print(m.file);
  c.bytes({op::kMovSiImm});
  c.word(static_cast<uint16_t>(record + offsetof(oxsetup::ConfigRecord, editor_file_name)));
  c.bytes({op::kCall});
  c.rel16("print_text");
  print(m.layers);
  printWord(static_cast<uint16_t>(record + offsetof(oxsetup::ConfigRecord, page_layers)));
  print(m.sheet);
  printWord(static_cast<uint16_t>(record + offsetof(oxsetup::ConfigRecord, sheet_width)));
  print(m.by);
  printWord(static_cast<uint16_t>(record + offsetof(oxsetup::ConfigRecord, sheet_rows)));
  print(m.mouse);
  for (size_t i = 0; i < oxsetup::kMouseButtonCount; ++i) {
    // The block is stored scrambled: each byte is unscrambled with its key on the way.
    const size_t at = offsetof(oxsetup::ExtendedFields, mouse_buttons) + i;
    if (i > 0) c.bytes({op::kMovDlImm, ' ', op::kMovAhImm, kDosPrintChar, op::kInt, kDos});
    c.bytes({op::kEsPrefix, op::kMovAlMem});
    c.word(static_cast<uint16_t>(at));
    c.bytes({op::kXorAlImm, oxsetup::scrambleKey(at), op::kXorRm8, op::kModAhAh, op::kCall});
    c.rel16("print_dec");
  }
  print(m.newline);
  c.bytes({op::kMovAxImm});
  c.word(kDosExitOk);
  c.bytes({op::kInt, kDos});

  // DS:SI points at a length byte and its text.
  c.label("print_text");
  c.bytes({op::kLodsb, op::kMovRm8, op::kModClAl, op::kXorRm8, op::kModChCh, op::kJcxz});
  c.rel8("print_text_done");
  c.label("print_text_next");
  c.bytes({op::kLodsb, op::kMovRm8, op::kModDlAl, op::kMovAhImm, kDosPrintChar, op::kInt, kDos,
           op::kLoop});
  c.rel8("print_text_next");
  c.label("print_text_done");
  c.bytes({op::kRet});

  // AX in decimal.
  c.label("print_dec");
  c.bytes({op::kMovBxImm, 10, 0, op::kXorRm16, op::kModCxCx});
  c.label("print_dec_divide");
  c.bytes({op::kXorRm16, op::kModDxDx, op::kGroup3, op::kModDivBx, op::kPushDx, op::kIncCx,
           op::kTestRm16, op::kModAxAx, op::kJnz});
  c.rel8("print_dec_divide");
  c.label("print_dec_out");
  c.bytes({op::kPopDx, op::kAddRm8Imm, op::kModDl, '0', op::kMovAhImm, kDosPrintChar, op::kInt,
           kDos, op::kLoop});
  c.rel8("print_dec_out");
  c.bytes({op::kRet});
  out.bytes = c.finish();
  return out;
}

uint32_t paragraphsFor(size_t bytes) {
  return static_cast<uint32_t>((bytes + 15) / 16);
}

void putWord(std::vector<uint8_t>& v, size_t at, uint16_t w) {
  v[at] = static_cast<uint8_t>(w);
  v[at + 1] = static_cast<uint8_t>(w >> 8);
}

}  // namespace

std::array<std::string, oxsetup::kCommandKeyCount> EditorSettings::factoryKeys() {
  std::array<std::string, oxsetup::kCommandKeyCount> keys;
  size_t n = 0;
  auto extended = [](uint8_t code) { return std::string{'\0', static_cast<char>(code)}; };
  // Ctrl-letters, except those that are Backspace, Tab and Enter.
  for (uint8_t ch = 0x01; ch <= 0x1A; ++ch) {
    if (ch == 0x08 || ch == 0x09 || ch == 0x0D) continue;
    keys[n++] = std::string(1, static_cast<char>(ch));
  }
  // Alt-letters: Q to P, A to L, Z to M.
  for (uint8_t code = 0x10; code <= 0x19; ++code) keys[n++] = extended(code);
  for (uint8_t code = 0x1E; code <= 0x26; ++code) keys[n++] = extended(code);
  for (uint8_t code = 0x2C; code <= 0x32; ++code) keys[n++] = extended(code);
  // F1-F10, Shift-F1-F10, Ctrl-F1-F5.
  for (uint8_t code = 0x3B; code <= 0x44; ++code) keys[n++] = extended(code);
  for (uint8_t code = 0x54; code <= 0x5D; ++code) keys[n++] = extended(code);
  for (uint8_t code = 0x5E; code <= 0x62; ++code) keys[n++] = extended(code);
  if (n != oxsetup::kCommandKeyCount) throw std::logic_error("factory key table size");
  return keys;
}

EditorImage buildEditor(const EditorSettings& settings) {
  using oxsetup::kAreaMarkerBytes;
  using oxsetup::kConfigRecordBytes;
  Messages m{};
  std::string messages;
  auto add = [&](const char* text) {
    const auto at = static_cast<uint16_t>(kDataMessages + messages.size());
    messages += text;
    messages += '$';
    return at;
  };
  m.title = add(kTitle);
  m.file = add(kFile);
  m.layers = add(kLayers);
  m.sheet = add(kSheet);
  m.by = add(kBy);
  m.mouse = add(kMouse);
  m.newline = add(kNewline);
  const uint16_t area_offset =
      static_cast<uint16_t>(paragraphsFor(kDataMessages + messages.size()) * kParagraph);  // W
  const uint16_t record_offset = area_offset + oxsetup::kAreaRecordOffset;
  const size_t data_bytes = area_offset + oxsetup::kAreaRecordOffset + kConfigRecordBytes;

  // The code's size does not depend on the segment values, so a first pass measures it.
  const size_t code_bytes = assemble(m, record_offset, 0, 0).bytes.size();
  const auto data_paragraph = static_cast<uint16_t>(paragraphsFor(code_bytes));  // D
  const auto block_paragraph =
      static_cast<uint16_t>(data_paragraph + paragraphsFor(data_bytes));  // Gx
  const size_t block_bytes =
      settings.defect == Defect::kShortBlock ? kShortBlockBytes : kBlockBytes;
  const size_t image_bytes = (block_paragraph * kParagraph) + block_bytes;
  const CodeLayout code = assemble(m, record_offset, data_paragraph, block_paragraph);

  if (settings.header_paragraphs < kMinHeaderParagraphs) throw std::logic_error("header size");
  const uint32_t image = settings.header_paragraphs * kParagraph;
  EditorImage out;
  EditorLayout& l = out.layout;
  l.relocation_table = kRelocationTable;
  l.data_segment = image + data_paragraph * kParagraph;
  l.area = l.data_segment + area_offset;
  l.record = l.area + oxsetup::kAreaRecordOffset;
  l.block = image + block_paragraph * kParagraph;
  l.block_length = static_cast<uint16_t>(block_bytes);
  std::vector<uint8_t>& f = out.bytes;
  f.assign(image + image_bytes, 0);

  // Header.
  const auto file_bytes = static_cast<uint32_t>(f.size());
  const uint16_t relocations = settings.defect == Defect::kOneRelocation ? 1 : 2;
  const auto stack_segment = static_cast<uint16_t>(paragraphsFor(image_bytes));
  oxsetup::MzHeader h{};
  h.signature = {'M', 'Z'};
  h.last_page_bytes = static_cast<uint16_t>(file_bytes % kPageBytes);
  h.pages = static_cast<uint16_t>((file_bytes + kPageBytes - 1) / kPageBytes);
  h.relocation_count = relocations;
  h.header_paragraphs = settings.header_paragraphs;
  h.min_alloc = static_cast<uint16_t>(paragraphsFor(kStackBytes));
  h.max_alloc = kMaxAlloc;
  h.initial_ss = stack_segment;
  h.initial_sp = kStackBytes;
  h.relocation_table = kRelocationTable;
  std::memcpy(f.data(), &h, sizeof h);
  // Entry N-1 is the data segment's word, entry N the block's.
  oxsetup::RelocationEntry entries[2]{};
  entries[0].offset = code.data_immediate;
  entries[1].offset = code.block_immediate;
  if (settings.defect == Defect::kMisdirectedRelocation) {
    // Leads to the data segment's first word, which names the next paragraph: every read
    // succeeds but finds zeros where the marker should be.
    entries[0].segment = data_paragraph;
    entries[0].offset = 0;
    putWord(f, l.data_segment, static_cast<uint16_t>(data_paragraph + 1));
  }
  std::memcpy(f.data() + kRelocationTable, entries, sizeof(oxsetup::RelocationEntry) * relocations);

  // Code and data.
  std::memcpy(f.data() + image, code.bytes.data(), code.bytes.size());
  putWord(f, l.data_segment + oxsetup::kBlockLengthWord, l.block_length);
  putWord(f, l.data_segment + oxsetup::kBlockParagraphWord, block_paragraph);
  putWord(f, l.data_segment + oxsetup::kAreaOffsetWord, area_offset);
  static_assert(kZeroWordsStart + 8 <= kDataMessages);
  std::memcpy(f.data() + l.data_segment + kDataMessages, messages.data(), messages.size());

  // The area.
  std::memcpy(f.data() + l.area, oxsetup::kAreaMarker.data(), kAreaMarkerBytes);
  if (settings.defect == Defect::kWrongMarker) f[l.area + kAreaMarkerBytes - 1] ^= 0xFF;
  putWord(
      f, l.area + oxsetup::kAreaVersionOffset,
      settings.defect == Defect::kWrongVersion ? oxsetup::kAreaVersion - 1 : oxsetup::kAreaVersion);
  f[l.area + oxsetup::kAreaByteOffset] = settings.area_byte;
  const auto record = oxsetup::recordBytes(settings.record);
  std::memcpy(f.data() + l.record, record.data(), record.size());

  // The block: a pattern for the editor's own bytes, then the two fields, then scrambled.
  std::vector<uint8_t> block(block_bytes);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
  if (block.size() >= oxsetup::kExtendedFieldsBytes) {
    oxsetup::ExtendedFields fields;
    std::memcpy(&fields, block.data(), sizeof fields);
    fields.mouse_buttons = settings.mouse_buttons;
    const auto factory = EditorSettings::factoryKeys();
    for (size_t i = 0; i < oxsetup::kCommandKeyCount; ++i) {
      fields.command_keys[i].current.set(settings.current_keys[i]);
      fields.command_keys[i].factory.set(factory[i]);
    }
    std::memcpy(block.data(), &fields, sizeof fields);
  }
  oxsetup::scrambleBlock(block);
  std::memcpy(f.data() + l.block, block.data(), block.size());
  return out;
}

std::string expectedOutput(const EditorSettings& s) {
  const oxsetup::ConfigRecord& r = s.record;
  std::string out = kTitle;
  out += kFile + r.editor_file_name.text();
  out += kLayers + std::to_string(uint16_t{r.page_layers});
  out += kSheet + std::to_string(uint16_t{r.sheet_width}) + kBy +
         std::to_string(uint16_t{r.sheet_rows});
  out += kMouse;
  for (size_t i = 0; i < s.mouse_buttons.size(); ++i) {
    if (i > 0) out += ' ';
    out += std::to_string(s.mouse_buttons[i]);
  }
  out += kNewline;
  return out;
}

}  // namespace mkeditor
