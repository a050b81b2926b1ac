#include "member_file.h"

#include "container/directory_reader.h"
#include "tool_files.h"

namespace vxtool {

namespace {

// The file's bytes and its directory, or nothing with `error` set.
struct Loaded {
  std::vector<uint8_t> file;
  container::Directory directory;
};

std::optional<Loaded> load(const std::filesystem::path& container_path, std::string* error) {
  auto file = read_input_file(container_path, error);
  if (!file) {
    return std::nullopt;
  }
  container::Directory directory = container::read_directory(*file);
  if (!directory.terminated()) {
    *error = directory.problem;
    return std::nullopt;
  }
  return Loaded{std::move(*file), std::move(directory)};
}

}  // namespace

std::optional<std::vector<uint8_t>> read_member(const std::filesystem::path& container_path,
                                                const std::string& name, std::string* error) {
  const auto loaded = load(container_path, error);
  if (!loaded) {
    return std::nullopt;
  }
  const container::DirectoryEntry* entry = loaded->directory.find(name);
  if (entry == nullptr) {
    *error = "no member " + name + " in " + container_path.string();
    return std::nullopt;
  }
  const auto bytes = container::member_bytes(loaded->file, *entry);
  if (!bytes) {
    *error = "member " + name + " runs past the end of the file";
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
  if (const auto loaded = load(container_path, error)) {
    for (const container::DirectoryEntry& e : loaded->directory.entries) {
      names.push_back(e.name);
    }
  }
  return names;
}

}  // namespace vxtool
