#include "tools/rig/driver_machine.h"

#include <algorithm>

#include "shell/reader.h"

namespace rig {

DriverMachine::DriverMachine(music::driver::SequencerObserver* observer)
    : machine_(host_), driver_(machine_, observer) {
  machine_.dos().memory().resize(machine_.dos().get_psp(), shell::kProgramParagraphs);
  const auto block = machine_.dos().memory().allocate(music::kModuleParagraphs);
  module_segment_ = block.ok() ? block.segment : 0;
}

void DriverMachine::load(std::span<const uint8_t> module, uint16_t rate_hz, uint16_t device_port,
                         uint16_t play_count) {
  // The reader's layout always has room for the module; were it ever short, the driver
  // plays the empty block it gets.
  const size_t size =
      module_segment_ != 0 ? std::min<size_t>(module.size(), music::driver::kMaxModuleBytes) : 0;
  std::copy(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(size),
            machine_.memory().data() + platform::RealMemory::linear(module_segment_, 0));
  driver_.init_device(device_port);
  driver_.load_module(module_segment_, play_count);
  driver_.set_rate(rate_hz);
}

}  // namespace rig
