// The I/O port bus: every device claims the ports it answers and gets the reads and writes of
// those ports. A port nobody claims reads FFh and ignores writes, as an empty bus does.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <unordered_map>

namespace pc {

class PortDevice {
 public:
  virtual uint8_t in(uint16_t) { return kOpenBus; }
  virtual void out(uint16_t, uint8_t) {}
  static constexpr uint8_t kOpenBus = 0xFF;

 protected:
  ~PortDevice() = default;
};

class PortBus {
 public:
  // `device` answers these ports from now on. A port claimed twice is a wiring fault.
  void claim(std::initializer_list<uint16_t> ports, PortDevice& device);
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);

 private:
  std::unordered_map<uint16_t, PortDevice*> devices_;
};

}  // namespace pc
