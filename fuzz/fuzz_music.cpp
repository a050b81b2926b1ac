// Arbitrary bytes as a module: loaded as the reader loads it, played for a few seconds on
// every device form through both the per-sample and the block path, which must agree.
// Builds as a libFuzzer target; without libFuzzer, main() replays the files it is given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "music/driver/driver.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t kModuleSegment = 0x2000;
constexpr size_t kMaxModule = 4 * 0xFFF0;

void render(const uint8_t* data, size_t size, uint16_t port, uint16_t rate_hz,
            std::vector<uint8_t>& out, bool block) {
  platform::HeadlessHost host;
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint16_t rate = size > 1 ? static_cast<uint16_t>(1000 + 100 * (data[1] % 211)) : 8000;
  const uint16_t port = size > 2 && (data[2] & 1) ? 0x42 : 0x378;
  std::vector<uint8_t> a(static_cast<size_t>(rate) * 3);
  std::vector<uint8_t> b(a.size());
  render(data, size, port, rate, a, false);
  render(data, size, port, rate, b, true);
  if (a != b) {
    std::abort();
  }
  return 0;
}

#ifndef VX_LIBFUZZER
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  return 0;
}
#endif
