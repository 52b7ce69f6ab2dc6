// How a machine is built: its display, DOS version, drive C:, start time and disk speed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace pc {

struct MachineConfig {
  uint8_t video_mode = 3;         // 7 builds a monochrome machine
  uint8_t tall_rows = 50;         // text rows after the 8x8 character set is loaded
  uint16_t dos_version = 0x0005;  // as DOS 30h returns it: major low byte, minor high byte
  std::filesystem::path drive_c;  // host folder of drive C: (empty: the host's current folder)
  std::string cwd = "\\";         // current directory of C:, in DOS spelling
  uint32_t start_ticks = 0;       // BIOS tick count at power-on
  uint64_t disk_latency_ns = 0;   // time every disk transfer takes (INT 13h)
  bool host_stdout = false;       // DOS standard output goes to Host::standardOutput
};

}  // namespace pc
