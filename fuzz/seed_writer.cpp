// Writes each fuzz target's starting corpus into OUTPUT/<target>/: sound inputs built with the
// tree's own format code and a few typical faults, so the fuzzer starts from files that reach
// deep into the code instead of bytes the first check refuses.
//
//   fuzz_seed_writer OUTPUT
#include <minizip/zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/library/format.h"
#include "fuzz/font_input.h"
#include "fuzz/seed_fonts.h"
#include "tools/mkeditor/editor_image.h"

namespace {

using fuzz::Bytes;
using fuzz::FontBytes;
using fuzz::SeedFont;
using fuzz::Signature;
namespace fs = std::filesystem;

fs::path output;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = output / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// --- Fonts ------------------------------------------------------------------------------------

void FontSeeds() {
  const std::vector<SeedFont> fonts = fuzz::Fonts();
  const Bytes all = fuzz::SeedLibrary();
  Seed("font_library", "empty", Signature());
  Seed("font_library", "three_fonts", all);
  Bytes bad_signature = all;
  bad_signature[1] = 'o';
  Seed("font_library", "bad_signature", bad_signature);
  Bytes lost_key = all;
  lost_key[oxfonts::kSignatureSize + FontBytes(fonts[0]).size()] = 0;
  Seed("font_library", "second_header_without_key", lost_key);
  Seed("font_library", "cut_short", all.substr(0, all.size() - 7));

  // Import files: single fonts as Export writes them, a whole library, and damaged ones.
  for (const SeedFont& f : fonts) Seed("font_import", f.name, Signature() + FontBytes(f));
  Seed("font_import", "library", all);
  Seed("font_import", "cut_short", all.substr(0, all.size() - 7));
  Seed("font_import", "bad_signature", bad_signature);

  for (const SeedFont& f : fonts) {
    const Bytes font = FontBytes(f);
    Seed("font_symbols", f.name, fuzz::FontInput(0xFF, font));
    // The data size claims less than the symbols hold, and an offset points into a symbol.
    Bytes damaged = font;
    damaged[oxfonts::kDataSizeField] = static_cast<char>(damaged[oxfonts::kDataSizeField] - 3);
    damaged[oxfonts::kOffsetTableField + 2 * ('~' - oxfonts::kFirstSymbol)] = 1;
    damaged[oxfonts::kOffsetTableField + 2 * ('~' - oxfonts::kFirstSymbol) + 1] = 0;
    Seed("font_symbols", f.name + "_damaged_yes", fuzz::FontInput(0xFF, damaged));
    Seed("font_symbols", f.name + "_damaged_no", fuzz::FontInput(0x00, damaged));
  }
}

// --- The editor's configuration area ----------------------------------------------------------

void ConfigAreaSeeds() {
  using mkeditor::Defect;
  struct {
    const char* name;
    Defect defect;
    uint16_t header_paragraphs;
  } editors[] = {{"editor", Defect::kNone, mkeditor::kMinHeaderParagraphs},
                 {"large_header", Defect::kNone, 0x1100},
                 {"one_relocation", Defect::kOneRelocation, mkeditor::kMinHeaderParagraphs},
                 {"wrong_marker", Defect::kWrongMarker, mkeditor::kMinHeaderParagraphs},
                 {"wrong_version", Defect::kWrongVersion, mkeditor::kMinHeaderParagraphs},
                 {"misdirected", Defect::kMisdirectedRelocation, mkeditor::kMinHeaderParagraphs},
                 {"short_block", Defect::kShortBlock, mkeditor::kMinHeaderParagraphs}};
  for (const auto& e : editors) {
    mkeditor::EditorSettings settings;
    settings.defect = e.defect;
    settings.header_paragraphs = e.header_paragraphs;
    const std::vector<uint8_t> bytes = mkeditor::buildEditor(settings).bytes;
    Seed("config_area", e.name, Bytes(bytes.begin(), bytes.end()));
  }
}

// --- Crunched screens: the colour map (24 bytes), then the image ------------------------------

void CrunchedScreenSeeds() {
  Bytes identity;
  for (char i = 0; i < 24; ++i) identity += i;
  Bytes swapped = identity;
  std::swap(swapped[1], swapped[17]);
  const Bytes frame =
      "\x0E\x11\x1A\x4D\xC4\x18\xB3\x19\x4C\xB3\x18\x1B\x02"
      "Blink\x1B Plain";
  Seed("crunched_screen", "frame", identity + frame);
  Seed("crunched_screen", "recoloured", swapped + frame);
  Bytes full = identity;
  for (int row = 0; row < 26; ++row)
    full += "\x1A\x4F" + Bytes(1, static_cast<char>('A' + row)) + "\x18";
  Seed("crunched_screen", "full_screen", full);
}

// --- OXCATCH's command tail --------------------------------------------------------------------

void CommandLineSeeds() {
  const char* tails[] = {
      "/KEY CTRL ALT /ANSI",
      "/s 1:30 /asc",
      "/INTERVAL 0:0:5 /DIR C:\\CAPS /COM",
      "/R /MINMODE /OX",
      "/K LSHIFT RSHIFT /I 10",
      "/D C:\\A\\VERY\\LONG\\FOLDER\\NAME\\THAT\\GOES\\ON\\AND\\ON\\FOR\\SEVENTY\\CHARS",
      "/U",
      "/S 99:99:99",
      "HELP",
      "/KEY SHIFT\r/ANSI"};
  int n = 0;
  for (const char* t : tails) Seed("capture_command_line", "tail" + std::to_string(n++), t);
}

// --- Terminal input ----------------------------------------------------------------------------

void KeyDecoderSeeds() {
  const Bytes inputs[] = {
      "plain text\r",
      "\x1b[A\x1b[1;5C\x1bOP\x1b[15~\x1b[5;3~",
      "\x1b[97;5u\x1b[57441;2u\x1b[57441;1:3u\x1b[?3u",
      "\x1b"
      "a\x1b\x1b\x1b[D",
      "\x1d"
      "5\x1d \x1d\x1b[11~\x1d\x1d",
      "\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80",
      "\x1b[27;5;9~\x1b[200~paste\x1b[201~\x1b[[A\x1b[2$",
  };
  int n = 0;
  for (const Bytes& b : inputs) {
    // The first byte sets the context: bit 0 the terminal reports releases, bits 1-4 the
    // console's modifiers.
    Seed("key_decoder", "keys" + std::to_string(n), Bytes(1, static_cast<char>(n % 3)) + b);
    ++n;
  }
}

// --- FIGlet fonts -----------------------------------------------------------------------------

// Small FIGlet fonts of our own: every printable character, one and two rows high, with a hard
// blank, a baseline and a comment line; one smushes by every rule, one runs right to left, and
// one comes zipped.
void FigletSeeds() {
  for (int height : {1, 2}) {
    Bytes font = "flf2a$ " + std::to_string(height) + " " + std::to_string(height) +
                 (height == 1 ? " 8 15 1 0 191\n" : " 8 -1 1 1 0\n") + "A seed font\n";
    for (int c = ' '; c <= '~'; ++c) {
      for (int row = 0; row < height; ++row) {
        const char mark = c == '@' ? '#' : '@';
        font += (c == ' ' ? Bytes("$") : Bytes(row + 1, static_cast<char>(c))) + mark;
        if (row == height - 1) font += mark;
        font += "\n";
      }
    }
    font +=
        "0x2603 a code-tagged character\n" + Bytes(static_cast<size_t>(height) * 2, '#') + "@\n";
    Seed("flf_reader", "rows" + std::to_string(height) + ".flf", font);
    if (height == 1) {
      const std::string zip_path = (output / "flf_reader" / "zipped.flf").string();
      zipFile zip = zipOpen(zip_path.c_str(), APPEND_STATUS_CREATE);
      zipOpenNewFileInZip(zip, "rows1.flf", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION);
      zipWriteInFileInZip(zip, font.data(), static_cast<unsigned>(font.size()));
      zipCloseFileInZip(zip);
      zipClose(zip, nullptr);
    }
  }
}

// --- A command's output under oxcatch-run ------------------------------------------------------

void EmulatorFeedSeeds() {
  const Bytes outputs[] = {
      "plain text\r\nsecond line\n\x1b[2J\x1b[H\x1b[1;33;44mcolour\x1b[0m",
      "\x1b[38;5;196mred\x1b[48;2;1;2;3mrgb\x1b[8mhidden\x1b[28m\x1b[7mrev\x1b[m",
      "\x1b[?1049h\x1b[5;10r\x1b[10;1H\n\n\x1b[2L\x1b[3P\x1b[4@\x1b[?1049l\x1b[r",
      "e\xcc\x81 a\xcc\x88 n\xcc\x83 \xe2\x94\x8c\xe2\x94\x80 \xe4\xb8\xad\xe6\x96\x87 \xff\xfe",
      "\x1b]0;title\x07\x1bP$q m\x1b\\\x1b_apc\x1b\\\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31mX",
      "\x1b(0lqk\x1b(B\x1b#8\x1b"
      "7\x1b[99;99H\x1b"
      "8\x1b[?7l\x1b[?6h\x1b"
      "c",
  };
  int n = 0;
  for (const Bytes& b : outputs) {
    // Rows, columns and the resize half way (bit 0 on).
    const char size[] = {24, 80, static_cast<char>(n % 2 ? 0x33 : 0x32)};
    Seed("emulator_feed", "output" + std::to_string(n++), Bytes(size, 3) + b);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  output = argv[1];
  FontSeeds();
  ConfigAreaSeeds();
  CrunchedScreenSeeds();
  CommandLineSeeds();
  KeyDecoderSeeds();
  FigletSeeds();
  EmulatorFeedSeeds();
  return 0;
}
