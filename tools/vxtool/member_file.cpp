#include "member_file.h"

#include "tool_files.h"

namespace vxtool {

namespace {

struct Entry {
  std::string name;
  uint32_t size = 0;
  uint32_t offset = 0;
};

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The directory starts where the MZ header says the load image ends: P x 512 when the
// last page is full (L = 0), (P - 1) x 512 + L otherwise, formed in 16 bits.
std::optional<std::vector<Entry>> read_directory(const std::vector<uint8_t>& file,
                                                 std::string* error) {
  if (file.size() < 5) {
    *error = "too short for an executable header";
    return std::nullopt;
  }
  const uint16_t last = static_cast<uint16_t>(file[2] | file[3] << 8);
  const uint16_t pages = file[4];
  size_t at = static_cast<uint16_t>(last == 0 ? pages * 512 : (pages - 1) * 512 + last);
  std::vector<Entry> entries;
  while (true) {
    Entry e;
    while (at < file.size() && file[at] != 0) {
      e.name.push_back(static_cast<char>(file[at++]));
    }
    if (at >= file.size()) {
      *error = "the directory runs past the end of the file";
      return std::nullopt;
    }
    ++at;
    if (e.name.empty()) {
      return entries;
    }
    if (at + 8 > file.size()) {
      *error = "the directory runs past the end of the file";
      return std::nullopt;
    }
    e.size = le32(file, at);
    e.offset = le32(file, at + 4);
    at += 8;
    entries.push_back(std::move(e));
  }
}

std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path,
                                              std::string* error) {
  return read_input_file(path, error);
}

}  // namespace

std::optional<std::vector<uint8_t>> read_member(const std::filesystem::path& container,
                                                const std::string& name, std::string* error) {
  const auto file = read_file(container, error);
  if (!file) {
    return std::nullopt;
  }
  const auto entries = read_directory(*file, error);
  if (!entries) {
    return std::nullopt;
  }
  for (const Entry& e : *entries) {
    if (e.name == name) {
      if (e.offset > file->size() || e.size > file->size() - e.offset) {
        *error = "member " + name + " runs past the end of the file";
        return std::nullopt;
      }
      return std::vector<uint8_t>(file->begin() + e.offset, file->begin() + e.offset + e.size);
    }
  }
  *error = "no member " + name + " in " + container.string();
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> read_member_or_file(const std::filesystem::path& path,
                                                        const std::string& name,
                                                        std::string* error) {
  auto file = read_file(path, error);
  if (!file || file->size() < 2 || (*file)[0] != 'M' || (*file)[1] != 'Z') {
    return file;
  }
  return read_member(path, name, error);
}

std::vector<std::string> member_names(const std::filesystem::path& container, std::string* error) {
  std::vector<std::string> names;
  const auto file = read_file(container, error);
  if (!file) {
    return names;
  }
  if (const auto entries = read_directory(*file, error)) {
    for (const Entry& e : *entries) {
      names.push_back(e.name);
    }
  }
  return names;
}

}  // namespace vxtool
