#pragma once
// A headless machine in a fresh temporary folder, for tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "container/container_writer.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "scratch_folder.h"

namespace vxtest {

// A fresh folder of the test's own (rig::ScratchFolder), with small file helpers.
class TempDir : public rig::ScratchFolder {
 public:
  TempDir() : rig::ScratchFolder("vx-test") {}

  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream f(path() / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> read(const std::string& name) const {
    std::ifstream f(path() / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
  }
};

inline std::vector<uint8_t> bytes_of(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A headless machine whose current directory is a temporary folder.
struct TestMachine {
  explicit TestMachine(platform::MachineConfig config = {}) : machine(host, with_dir(config)) {}

  // Writes "Vx#4.exe" with these members into the folder.
  void write_container(const std::vector<container::MemberData>& members) {
    container::write_container(dir.path() / "Vx#4.exe", members);
  }

  TempDir dir;
  hosts::HeadlessHost host;
  platform::Machine machine;

 private:
  platform::MachineConfig with_dir(platform::MachineConfig config) {
    config.current_directory = dir.path();
    return config;
  }
};

}  // namespace vxtest
