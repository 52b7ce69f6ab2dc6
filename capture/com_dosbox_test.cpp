// A captured .COM file run in a real DOS (DOSBox, headless) puts the screen back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "capture/test_fixture.h"

namespace oxcatch::testing {
namespace {

// DUMP.COM: writes the 4,000 bytes at B800:0000 to SCREEN.BIN and ends.
const std::string kDumpProgram(
    "\xB4\x3C"      // mov ah,3Ch        create
    "\x31\xC9"      // xor cx,cx
    "\xBA\x24\x01"  // mov dx,name
    "\xCD\x21"      // int 21h
    "\x89\xC3"      // mov bx,ax
    "\x1E"          // push ds
    "\xB8\x00\xB8"  // mov ax,B800h
    "\x8E\xD8"      // mov ds,ax
    "\x31\xD2"      // xor dx,dx
    "\xB9\xA0\x0F"  // mov cx,4000
    "\xB4\x40"      // mov ah,40h        write
    "\xCD\x21"      // int 21h
    "\x1F"          // pop ds
    "\xB4\x3E"      // mov ah,3Eh        close
    "\xCD\x21"      // int 21h
    "\xB8\x00\x4C"  // mov ax,4C00h
    "\xCD\x21"      // int 21h
    "SCREEN.BIN\0",
    47);

TEST(ComFile, RunsInDosAndShowsTheCapturedScreen) {
  const std::filesystem::path runner =
      std::filesystem::path(OX_SOURCE_DIR) / "tools" / "dosbox" / "run-dos.sh";
  if (std::system("command -v dosbox >/dev/null 2>&1") != 0 || !std::filesystem::exists(runner)) {
    GTEST_SKIP() << "DOSBox is not installed";
  }
  Pc pc;
  pc.start("/COM");
  for (int i = 0; i < 80 * 25; ++i) {
    const uint8_t attr = static_cast<uint8_t>(1 + i % 0x7E);
    pc.mem().write16({0xB800, uint16_t(i * 2)}, cell(char(0x21 + i % 90), attr));
  }
  pc.pressHotKey();
  const std::string screen = pc.videoBytes({0xB800, 0}, 4000);
  const std::string com = pc.h.readFile("SCRN0000.COM");
  ASSERT_EQ(com.size(), 4176u);

  const std::filesystem::path dir = pc.h.root() / "dosbox";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "SCRN0000.COM", std::ios::binary) << com;
  std::ofstream(dir / "DUMP.COM", std::ios::binary) << kDumpProgram;
  const std::string command = "'" + runner.string() + "' -t 60 '" + dir.string() +
                              "' '@echo off' SCRN0000.COM DUMP.COM >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir / "SCREEN.BIN", std::ios::binary);
  const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(shown, screen);
}

}  // namespace
}  // namespace oxcatch::testing
