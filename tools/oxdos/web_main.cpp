// The DOS session on a web page: drive C: is the page's folder /c (kept in the browser's
// storage), and OXFONTS, OXSETUP and OXCATCH run as commands of one virtual PC. EXIT starts a
// fresh PC, as switching a PC off and on would.
#include <ctime>
#include <stdexcept>

#include "capture/program.h"
#include "fonts/program.h"
#include "platform/core/bios_data.h"
#include "platform/devices/timer.h"
#include "platform/web/web_host.h"
#include "setup/program.h"
#include "tools/oxdos/shell.h"

namespace {

constexpr const char* kDriveC = "/c";

// The BIOS tick count of this moment of the day, as a PC switched on now would have it.
uint32_t ticksSinceMidnight() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return pc::Timer::ticksAtTimeOfDay(local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec);
}

void runSession() {
  pc::MachineConfig config;
  config.drive_c = kDriveC;
  config.start_ticks = ticksSinceMidnight();
  pc::Machine machine(config);
  web::WebHost host;
  machine.setHost(&host);
  machine.addProgram(oxfontsProgram());
  machine.addProgram(oxsetupProgram());
  machine.addProgram(oxcatchProgram());
  const pc::Program shell = oxdos::shellProgram();
  machine.addProgram(shell);
  host.begin(machine);
  try {
    machine.exec(shell, "");
  } catch (const pc::MachineHalted&) {
  } catch (const std::exception&) {
    // A PC that crashes is switched off and on again.
  }
  host.present(machine);
  machine.setHost(nullptr);
}

}  // namespace

int main() {
  for (;;) runSession();
}
