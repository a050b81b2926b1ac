#include <vector>

#include "container/container_writer.h"
#include "fuzz/harness.h"
#include "support/test_machine.h"
#include "tools/rig/engine.h"
#include "tools/rig/engine_error.h"

namespace vxfuzz {

// The rig's picture loader on a container holding the input as its one picture.
void picture_one_input(const uint8_t* data, size_t size) {
  vxtest::TempDir dir;
  container::write_container(dir.path() / "Vx#4.exe",
                             {{"P.LBM", std::vector<uint8_t>(data, data + size)}});
  rig::Engine engine({.folder = dir.path()});
  engine.headless()->set_frame_interval(0);  // frames are rendered only when asked for
  try {
    engine.pictures().decode("P.LBM");
    engine.machine().present();
  } catch (const rig::EngineError&) {
  }
}

}  // namespace vxfuzz
