// libFuzzer target: the FIGlet and TOIlet font reader and the conversion to a library font
// take any bytes without a crash, a hang or a read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/oxbanner/figlet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error, notes;
  auto figlet = oxbanner::ReadFiglet(bytes, error);
  if (figlet) oxbanner::FontFromFiglet(*figlet, "FUZZ", error, notes);
  return 0;
}
