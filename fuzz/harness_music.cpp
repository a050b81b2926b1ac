#include <algorithm>
#include <vector>

#include "harness.h"
#include "hosts/headless/headless_host.h"
#include "music/driver/driver.h"
#include "platform/machine.h"

namespace vxfuzz {
namespace {

constexpr uint16_t kModuleSegment = 0x2000;
constexpr size_t kMaxModule = 4 * 0xFFF0;

void render(const uint8_t* data, size_t size, uint16_t port, uint16_t rate_hz,
            std::vector<uint8_t>& out, bool block) {
  hosts::HeadlessHost host;
  platform::Machine machine(host);
  std::copy(data, data + std::min(size, kMaxModule),
            machine.memory().data() + platform::RealMemory::linear(kModuleSegment, 0));
  music::driver::Driver driver(machine);
  driver.init_device(port);
  driver.load_module(kModuleSegment, size > 0 ? data[0] & 3 : 0);
  driver.set_rate(rate_hz);
  driver.start_playback();
  if (block) {
    driver.render(out.data(), out.size());
  } else {
    for (uint8_t& b : out) {
      b = driver.render_sample();
    }
  }
  driver.stop_playback();
}

}  // namespace

void music_one_input(const uint8_t* data, size_t size) {
  const uint16_t rate = size > 1 ? static_cast<uint16_t>(1000 + 100 * (data[1] % 211)) : 8000;
  const uint16_t port = size > 2 && (data[2] & 1) ? 0x42 : 0x378;
  std::vector<uint8_t> a(static_cast<size_t>(rate) * 3);
  std::vector<uint8_t> b(a.size());
  render(data, size, port, rate, a, false);
  render(data, size, port, rate, b, true);
  require(a == b, "per-sample and block rendering differ");
}

}  // namespace vxfuzz
