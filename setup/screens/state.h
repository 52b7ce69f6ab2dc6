// Everything one run of OXSETUP holds: the kit, the loaded configuration and the flags the
// screens share. A run owns one of these; nothing lives in globals.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/machine/process.h"
#include "platform/services/console.h"
#include "platform/services/dos_calls.h"
#include "setup/config_area/area.h"
#include "setup/config_area/record.h"
#include "setup/ui/console_helpers.h"
#include "setup/ui/windows.h"

namespace oxsetup {

inline constexpr size_t kMainMenuStride = 30;

struct SetupState {
  explicit SetupState(pc::Process& p);

  pc::Process& process;
  pc::Machine& machine;
  pc::Console console;
  pc::DosCalls dos;
  WindowKit kit;
  std::optional<ConsoleHelpers> helpers;  // made once the start-up video mode is known

  uint8_t startup_mode = 0;
  uint16_t screen_rows = 25;
  bool star_option = false;
  bool done = false;

  // The configuration: the factory copy of the built-in record, and what was loaded.
  ConfigRecord factory_record{};
  LoadedConfiguration config;
  AreaLocation where;
  std::optional<uint16_t> target_handle;
  std::string target_name;  // as opened: ends in ".EXE"
  bool unchanged = true;
  // The last key code the keyboard hooks took; 0 = none.
  uint8_t captured_key = 0;

  // Interrupt 9: the vector found at start and ExtendedKeyboardHandler's address.
  pc::FarPtr saved_keyboard_vector{};
  pc::FarPtr extended_keyboard_handler{};
  // Keyboard Customize's capture handler, placed the first time the screen needs it.
  std::optional<pc::FarPtr> scan_capture_handler;

  MenuList main_menu;
};

}  // namespace oxsetup
