// The machine boots DOS here, so that the machine's own code knows DOS only as the
// OperatingSystem it serves its vectors and programs through.
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"

namespace pc {

void Machine::bootDos() {
  auto dos = std::make_unique<Dos>(*this);
  dos_ = dos.get();
  os_ = std::move(dos);
}

}  // namespace pc
