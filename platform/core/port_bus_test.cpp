/*
 * Tests the port bus on its own with two latch devices, then the ports a default Machine answers.
 */
#include "platform/core/port_bus.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/core/ports.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// Remembers what reached it and answers with the port's low byte.
struct Latch final : PortDevice {
  // Because the answer is the port's low byte, a read shows which port it reached.
  uint8_t in(uint16_t port) override { return static_cast<uint8_t>(port); }
  void out(uint16_t port, uint8_t value) override { writes.push_back({port, value}); }
  struct Write {
    uint16_t port;
    uint8_t value;
    bool operator==(const Write&) const = default;
  };
  std::vector<Write> writes;
};

TEST(PortBus, ClaimedPortsReachTheirDeviceAndOthersReadAsAnEmptyBus) {
  PortBus bus;
  Latch a, b;
  bus.claim({0x40, 0x43}, a);
  bus.claim({0x61}, b);
  bus.out(0x43, 0xB6);
  bus.out(0x61, 0x03);
  // 41h lies between ports that a claims, yet reaches no device: claims cover single ports, not
  // ranges.
  bus.out(0x41, 0x12);  // nobody's
  EXPECT_EQ(a.writes, (std::vector<Latch::Write>{{0x43, 0xB6}}));
  EXPECT_EQ(b.writes, (std::vector<Latch::Write>{{0x61, 0x03}}));
  EXPECT_EQ(bus.in(0x40), 0x40);
  EXPECT_EQ(bus.in(0x61), 0x61);
  EXPECT_EQ(bus.in(0x41), 0xFF);
  EXPECT_THROW(bus.claim({0x61}, a), std::logic_error) << "two devices on one port";
}

TEST(PortBus, MachineAnswersTheDevicePortsOnly) {
  Machine m;
  // Port 61h keeps what is written to it, while 3BAh and 378h fall through to the open-bus FFh.
  m.out(port::kSystemControl, 0x01);
  EXPECT_EQ(m.in(port::kSystemControl), 0x01) << "the speaker keeps port 61h";
  EXPECT_EQ(m.in(0x3BA), 0xFF) << "a colour machine has no monochrome status port";
  EXPECT_EQ(m.in(0x378), 0xFF) << "no printer port";
}

}  // namespace
}  // namespace pc
