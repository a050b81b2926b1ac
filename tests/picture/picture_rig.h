#pragma once
// The engine rig's picture loader over a container written in the test, for the picture
// tests; the pictures come from support/iff_builder.h.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "container/container_writer.h"
#include "hosts/headless/headless_host.h"
#include "picture/picture_loader.h"
#include "screen/palette.h"
#include "support/iff_builder.h"
#include "support/test_machine.h"
#include "tools/rig/engine.h"
#include "tools/rig/engine_error.h"

namespace vxtest {

// The rig's engine over a folder of the test's own, on a headless host the test can ask.
struct LoaderRig {
  TempDir dir;
  hosts::HeadlessHost host;
  rig::Engine engine{{.folder = dir.path(), .host = &host}};
  picture::PictureLoader& loader = engine.pictures();
  screen::Palette& palette = engine.palette();

  // Writes the container with these members and loads `name`; returns the message the
  // program ended with, or -1 when the load returned.
  int load(const std::vector<container::MemberData>& members, const std::string& name) {
    container::write_container(dir.path() / "Vx#4.exe", members);
    try {
      loader.load(name);
    } catch (const rig::EngineError& e) {
      return e.message();
    }
    return -1;
  }
  platform::Machine& machine() { return engine.machine(); }
  platform::VgaMemory& vga() { return engine.machine().vga().memory(); }
};

}  // namespace vxtest
