#pragma once
// A headless machine in a fresh temporary folder, for tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "container/container_writer.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"

namespace vxtest {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("vx-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream f(path_ / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> read(const std::string& name) const {
    std::ifstream f(path_ / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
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
  platform::HeadlessHost host;
  platform::Machine machine;

 private:
  platform::MachineConfig with_dir(platform::MachineConfig config) {
    config.current_directory = dir.path();
    return config;
  }
};

}  // namespace vxtest
