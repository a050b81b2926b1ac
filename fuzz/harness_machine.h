#pragma once
// One fuzz input's world: a headless machine in a fresh temporary folder holding the input
// as the container, and an exit routine that ends by the DOS terminate service, as the
// reader's does.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "container/fatal.h"
#include "support/test_machine.h"

namespace vxfuzz {

class TerminateFatal : public container::Fatal {
 public:
  explicit TerminateFatal(platform::Machine& machine) : machine_(machine) {}
  [[noreturn]] void exit_with_message(uint8_t) override { machine_.dos().terminate(0); }

 private:
  platform::Machine& machine_;
};

// A headless machine in a fresh temporary folder that renders only when asked to:
// rendering every frame of a fade would take most of a run's time.
struct QuietMachine : vxtest::TestMachine {
  QuietMachine() { host.set_frame_interval(0); }
};

struct InputMachine {
  InputMachine(const uint8_t* data, size_t size) {
    tm.dir.write("Vx#4.exe", std::vector<uint8_t>(data, data + size));
    platform::DosMemory& memory = tm.machine.dos().memory();
    memory.resize(memory.psp(), 4096);  // the program keeps 64 KB, as the start-up leaves it
  }
  QuietMachine tm;
  TerminateFatal fatal{tm.machine};
};

}  // namespace vxfuzz
