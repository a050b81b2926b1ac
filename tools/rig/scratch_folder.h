#pragma once
// A folder of one's own under the system's temporary folder: made by mkdtemp (a new name, made
// by this call alone, readable only by its owner) and removed with all it holds when the
// object goes, also when a test took the owner's rights away.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace rig {

class ScratchFolder {
 public:
  // Throws std::system_error when no folder can be made.
  explicit ScratchFolder(std::string_view prefix = "vx");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A private copy of a container: "Vx#4.exe" alone in a scratch folder, the current directory
// of an engine that is to read it as the reader would, whatever the original is called and
// whatever lies beside it.
class ContainerCopy {
 public:
  // Throws std::system_error when the copy cannot be written.
  explicit ContainerCopy(std::span<const uint8_t> container);

  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  ScratchFolder folder_;
};

}  // namespace rig
