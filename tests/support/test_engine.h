#pragma once
// The rig's engine (rig::Engine) in a fresh folder of the test's own, on its own headless
// host: the machine, the container and the subsystems over it, set up as the reader sets
// itself up (the program keeps its 64 KB), for tests of one subsystem.

#include <vector>

#include "container/container_writer.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_machine.h"
#include "tools/rig/engine.h"

namespace vxtest {

struct TestEngine {
  // `setup` as the engine takes it, but for the folder, which is the test's own; `folder`,
  // when given, is where the machine's current directory lies inside it.
  explicit TestEngine(rig::EngineSetup setup = {}, const std::filesystem::path& folder = {})
      : engine(in_dir(std::move(setup), folder)) {}

  // Writes "Vx#4.exe" with these members into the folder.
  void write_container(const std::vector<container::MemberData>& members) {
    container::write_container(dir.path() / "Vx#4.exe", members);
  }

  TempDir dir;
  rig::Engine engine;
  platform::Machine& machine = engine.machine();
  hosts::HeadlessHost& host = *engine.headless();

 private:
  rig::EngineSetup in_dir(rig::EngineSetup setup, const std::filesystem::path& folder) {
    setup.folder = folder.empty() ? dir.path() : dir.path() / folder;
    setup.host = nullptr;
    return setup;
  }
};

}  // namespace vxtest
