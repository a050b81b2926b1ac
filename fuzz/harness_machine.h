#pragma once
// One fuzz input's world: the rig's engine over a fresh temporary folder holding the input as
// the container, or a bare headless machine there for a whole reader.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/test_machine.h"
#include "tools/rig/engine.h"
#include "tools/rig/engine_error.h"

namespace vxfuzz {

// A headless machine in a fresh temporary folder that renders only when asked to:
// rendering every frame of a fade would take most of a run's time.
struct QuietMachine : vxtest::TestMachine {
  QuietMachine() { host.set_frame_interval(0); }
};

// The rig's engine over a fresh temporary folder holding the input as the container, set up
// as the reader's start-up leaves it; a fatal ending throws rig::EngineError.
struct InputEngine {
  InputEngine(const uint8_t* data, size_t size) : engine({.folder = dir.path()}) {
    dir.write("Vx#4.exe", std::vector<uint8_t>(data, data + size));
    engine.headless()->set_frame_interval(0);
  }
  vxtest::TempDir dir;
  rig::Engine engine;
};

}  // namespace vxfuzz
