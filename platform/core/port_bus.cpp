/*
 * Sends each port read and write to whichever device claimed the port.
 */
#include "platform/core/port_bus.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace pc {

void PortBus::claim(std::initializer_list<uint16_t> ports, PortDevice& device) {
  for (uint16_t p : ports) {
    // emplace fails on a port already held, so a second claim throws with the port in the message
    // (061h for 61h); ports earlier in the same list stay claimed.
    if (!devices_.emplace(p, &device).second) {
      char port[8];
      std::snprintf(port, sizeof port, "%03Xh", p);
      throw std::logic_error(std::string("two devices claim port ") + port);
    }
  }
}

uint8_t PortBus::in(uint16_t port) {
  const auto it = devices_.find(port);
  return it == devices_.end() ? PortDevice::kOpenBus : it->second->in(port);
}

void PortBus::out(uint16_t port, uint8_t value) {
  const auto it = devices_.find(port);
  if (it != devices_.end()) it->second->out(port, value);
}

}  // namespace pc
