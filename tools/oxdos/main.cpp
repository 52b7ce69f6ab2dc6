// oxdos: a DOS session in the terminal, in which the companion programs run as commands of
// one virtual PC (so a resident OXCATCH captures the others' screens).
#include "platform/terminal/session.h"
#include "tools/oxdos/shell.h"

#ifdef OX_HAVE_FONTS
#include "fonts/program.h"
#endif
#ifdef OX_HAVE_SETUP
#include "setup/program.h"
#endif
#ifdef OX_HAVE_CAPTURE
#include "capture/program.h"
#endif

int main(int argc, char** argv) {
  term::SessionOptions options;
  options.full_screen = true;
  options.host_stdout = false;
  term::takeHostOptions(argc, argv, options);
#ifdef OX_HAVE_FONTS
  options.also_installed.push_back(oxfontsProgram());
#endif
#ifdef OX_HAVE_SETUP
  options.also_installed.push_back(oxsetupProgram());
#endif
#ifdef OX_HAVE_CAPTURE
  options.also_installed.push_back(oxcatchProgram());
#endif
  return term::runInTerminal(oxdos::shellProgram(), "", options);
}
