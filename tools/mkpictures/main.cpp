// mkpictures: turns picture sources into the crunched bytes OXSETUP draws, as a C++ source
// that defines one span per picture (named after its file: sample_a.pic gives kSampleA).
//   mkpictures OUTPUT.cpp HEADER PICTURE.pic...
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/mkpictures/picture_source.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: mkpictures OUTPUT.cpp HEADER PICTURE.pic...\n";
    return 2;
  }
  std::ostringstream out;
  out << "// Made by mkpictures from the picture sources; do not edit.\n"
      << "#include \"" << argv[2] << "\"\n\nnamespace oxsetup::pictures {\nnamespace {\n";
  std::ostringstream spans;
  for (int i = 3; i < argc; ++i) {
    const std::filesystem::path path = argv[i];
    std::ifstream in(path, std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    if (!in) {
      std::cerr << path.string() << ": cannot read\n";
      return 1;
    }
    const mkpictures::ParseResult parsed = mkpictures::parsePicture(source.str());
    if (!parsed.error.empty()) {
      std::cerr << path.string() << ": " << parsed.error << "\n";
      return 1;
    }
    const std::string name = mkpictures::variableName(path.stem().string());
    out << "constexpr uint8_t " << name << "Bytes[] = {";
    int n = 0;
    for (uint8_t b : mkpictures::crunch(parsed.lines)) {
      out << (n++ % 16 == 0 ? "\n    " : " ") << static_cast<int>(b) << ",";
    }
    out << "\n};\n";
    spans << "const std::span<const uint8_t> " << name << "{" << name << "Bytes};\n";
  }
  out << "}  // namespace\n\n" << spans.str() << "\n}  // namespace oxsetup::pictures\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  return file ? 0 : 1;
}
