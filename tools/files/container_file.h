#pragma once
// Reads members out of a container file on the host, for the tools (vxtool, the exporter).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "container/directory_reader.h"

namespace toolfiles {

// A container file read once: its bytes, its directory, and the entry the reader finds for
// each name (the first of that name), looked up without walking the directory again.
class ContainerFile {
 public:
  // Nothing, with `error` set, when the file cannot be read or its directory is damaged.
  static std::optional<ContainerFile> load(const std::filesystem::path& path, std::string* error);

  const std::filesystem::path& path() const { return path_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const container::Directory& directory() const { return directory_; }
  const container::DirectoryEntry* find(const std::string& name) const;
  // The member's bytes, or nothing with `error` set when it is not there or runs past the
  // end of the file.
  std::optional<std::span<const uint8_t>> member(const std::string& name, std::string* error) const;

 private:
  std::filesystem::path path_;
  std::vector<uint8_t> bytes_;
  container::Directory directory_;
  std::unordered_map<std::string, size_t> first_;  // name -> index in directory_.entries
};

// The member's bytes, or nothing with `error` set when the file cannot be read, its
// directory is damaged or the member is not in it.
std::optional<std::vector<uint8_t>> read_member(const std::filesystem::path& container,
                                                const std::string& name, std::string* error);

// A member given either as a container (a file starting "MZ": member `name` of it) or as
// the member's own file.
std::optional<std::vector<uint8_t>> read_member_or_file(const std::filesystem::path& path,
                                                        const std::string& name,
                                                        std::string* error);

// All members' names in directory order (empty with `error` set on failure).
std::vector<std::string> member_names(const std::filesystem::path& container, std::string* error);

}  // namespace toolfiles
