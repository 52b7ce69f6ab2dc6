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
  const auto key = [](uint8_t ch) { return std::string(1, static_cast<char>(ch)); };
  const auto extended = [](uint8_t code) { return std::string{'\0', static_cast<char>(code)}; };
  // Entry 1 first; each line names the command and the key.
  return {
      extended(0x48),  // 1 Cursor Up: Up
      extended(0x50),  // 2 Cursor Down: Down
      extended(0x4B),  // 3 Cursor Left: Left
      extended(0x4D),  // 4 Cursor Right: Right
      extended(0x2E),  // 5 Change color attributes: Alt-C
      extended(0x30),  // 6 Block commands: Alt-B
      extended(0x12),  // 7 Clear Screen: Alt-E
      extended(0x20),  // 8 Default colors: Alt-D
      extended(0x19),  // 9 Select edit page/layer: Alt-P
      extended(0x21),  // 10 Display function key sets: Alt-F
      extended(0x22),  // 11 Global screen operations: Alt-G
      extended(0x23),  // 12 Help: Alt-H
      extended(0x17),  // 13 Insert line: Alt-I
      extended(0x1E),  // 14 Animation Options: Alt-A
      extended(0x25),  // 15 Delete a file: Alt-K
      extended(0x26),  // 16 Load a file: Alt-L
      extended(0x32),  // 17 Toggle line draw mode: Alt-M
      extended(0x13),  // 18 Ruler: Alt-R
      extended(0x15),  // 19 Change current directory: Alt-Y
      extended(0x14),  // 20 Paint area: Alt-T
      extended(0x2C),  // 21 Animation screen redraw: Alt-Z
      extended(0x16),  // 22 Restore line: Alt-U
      extended(0x1F),  // 23 Save screen: Alt-S
      extended(0x24),  // 24 Set Tab line: Alt-J
      extended(0x18),  // 25 Use colors under cursor: Alt-O
      extended(0x2F),  // 26 View a file: Alt-V
      extended(0x31),  // 27 Edit animation character: Alt-N
      extended(0x2D),  // 28 Exit Ornatex: Alt-X
      key(0x19),       // 29 Delete line: Ctrl-Y
      extended(0x10),  // 30 Delete animation entry: Alt-Q
      extended(0x47),  // 31 First character on line: Home
      extended(0x4F),  // 32 Last character on line: End
      extended(0x77),  // 33 Upper-left corner: Ctrl-Home
      extended(0x75),  // 34 Lower-right corner: Ctrl-End
      extended(0xA0),  // 35 Increase foreground color: Ctrl-Up (keyboard driver)
      extended(0xA4),  // 36 Decrease foreground color: Ctrl-Down (keyboard driver)
      extended(0x92),  // 37 Decrease background color: Alt-Left (keyboard driver)
      extended(0x94),  // 38 Increase background color: Alt-Right (keyboard driver)
      extended(0x73),  // 39 Left border of screen: Ctrl-Left
      extended(0x74),  // 40 Right border of screen: Ctrl-Right
      extended(0x49),  // 41 Top of screen: PgUp
      extended(0x51),  // 42 Bottom of screen: PgDn
      key(0x09),       // 43 Move to next Tab setting: Tab
      extended(0x0F),  // 44 Move to previous Tab: Shift-Tab
      extended(0x3B),  // 45 Special character 1: F1
      extended(0x3C),  // 46 Special character 2: F2
      extended(0x3D),  // 47 Special character 3: F3
      extended(0x3E),  // 48 Special character 4: F4
      extended(0x3F),  // 49 Special character 5: F5
      extended(0x40),  // 50 Special character 6: F6
      extended(0x41),  // 51 Special character 7: F7
      extended(0x42),  // 52 Special character 8: F8
      extended(0x43),  // 53 Special character 9: F9
      extended(0x44),  // 54 Special character 10: F10
      extended(0x5E),  // 55 Select function set 1: Ctrl-F1
      extended(0x5F),  // 56 Select function set 2: Ctrl-F2
      extended(0x60),  // 57 Select function set 3: Ctrl-F3
      extended(0x61),  // 58 Select function set 4: Ctrl-F4
      extended(0x62),  // 59 Select function set 5: Ctrl-F5
      extended(0x63),  // 60 Select function set 6: Ctrl-F6
      extended(0x64),  // 61 Select function set 7: Ctrl-F7
      extended(0x65),  // 62 Select function set 8: Ctrl-F8
      extended(0x66),  // 63 Select function set 9: Ctrl-F9
      extended(0x67),  // 64 Select function set 10: Ctrl-F10
      extended(0x11),  // 65 Toggle full screen edit: Alt-W
      extended(0x54),  // 66 Select function set 11: Shift-F1
      extended(0x55),  // 67 Select function set 12: Shift-F2
      extended(0x56),  // 68 Select function set 13: Shift-F3
      extended(0x57),  // 69 Select function set 14: Shift-F4
      extended(0x58),  // 70 Select function set 15: Shift-F5
      extended(0x5D),  // 71 Toggle color draw mode: Shift-F10
      key(0x0B),       // 72 Program macro keys: Ctrl-K
      extended(0x53),  // 73 Delete column: Del
      extended(0x52),  // 74 Insert column: Ins
  };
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
