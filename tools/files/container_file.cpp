#include "tools/files/container_file.h"

#include "tools/files/input_file.h"

namespace toolfiles {

std::optional<ContainerFile> ContainerFile::load(const std::filesystem::path& path,
                                                 std::string* error) {
  auto bytes = read_input_file(path, error);
  if (!bytes) {
    return std::nullopt;
  }
  ContainerFile file;
  file.path_ = path;
  file.bytes_ = std::move(*bytes);
  file.directory_ = container::read_directory(file.bytes_);
  if (!file.directory_.terminated()) {
    *error = file.directory_.problem;
    return std::nullopt;
  }
  for (size_t i = 0; i < file.directory_.entries.size(); ++i) {
    file.first_.emplace(file.directory_.entries[i].name, i);  // a later twin is never found
  }
  return file;
}

const container::DirectoryEntry* ContainerFile::find(const std::string& name) const {
  const auto it = first_.find(name);
  return it == first_.end() ? nullptr : &directory_.entries[it->second];
}

std::optional<std::span<const uint8_t>> ContainerFile::member(const std::string& name,
                                                              std::string* error) const {
  const container::DirectoryEntry* entry = find(name);
  if (entry == nullptr) {
    *error = "no member " + name + " in " + path_.string();
    return std::nullopt;
  }
  const auto bytes = container::member_bytes(bytes_, *entry);
  if (!bytes) {
    *error = "member " + name + " runs past the end of the file";
  }
  return bytes;
}

std::optional<std::vector<uint8_t>> read_member(const std::filesystem::path& container_path,
                                                const std::string& name, std::string* error) {
  const auto file = ContainerFile::load(container_path, error);
  if (!file) {
    return std::nullopt;
  }
  const auto bytes = file->member(name, error);
  if (!bytes) {
    return std::nullopt;
  }
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::optional<std::vector<uint8_t>> read_member_or_file(const std::filesystem::path& path,
                                                        const std::string& name,
                                                        std::string* error) {
  auto file = read_input_file(path, error);
  if (!file || file->size() < 2 || (*file)[0] != 'M' || (*file)[1] != 'Z') {
    return file;
  }
  return read_member(path, name, error);
}

std::vector<std::string> member_names(const std::filesystem::path& container_path,
                                      std::string* error) {
  std::vector<std::string> names;
  if (const auto file = ContainerFile::load(container_path, error)) {
    for (const container::DirectoryEntry& e : file->directory().entries) {
      names.push_back(e.name);
    }
  }
  return names;
}

}  // namespace toolfiles
