#include "container/directory_reader.h"

namespace container {
namespace {

uint32_t u32_at(std::span<const uint8_t> b, size_t i) {
  return static_cast<uint32_t>(b[i]) | (static_cast<uint32_t>(b[i + 1]) << 8) |
         (static_cast<uint32_t>(b[i + 2]) << 16) | (static_cast<uint32_t>(b[i + 3]) << 24);
}

}  // namespace

const DirectoryEntry* Directory::find(std::string_view name) const {
  for (const DirectoryEntry& e : entries) {
    if (e.name == name) {
      return &e;
    }
  }
  return nullptr;
}

Directory read_directory(std::span<const uint8_t> b) {
  Directory d;
  if (b.size() < kHeaderBytesRead) {
    d.problem = "the file is shorter than the 5 header bytes the reader uses";
    return d;
  }
  d.start = image_end(static_cast<uint16_t>(b[2] | (b[3] << 8)), b[4]);
  size_t pos = d.start;
  for (;;) {
    if (pos >= b.size()) {
      d.problem = "the directory runs off the end of the file at offset " + std::to_string(pos) +
                  " (no terminator)";
      return d;
    }
    size_t end = pos;
    while (end < b.size() && b[end] != kDirectoryTerminator) {
      ++end;
    }
    if (end == b.size()) {
      d.problem = "the name of entry " + std::to_string(d.entries.size()) + " at offset " +
                  std::to_string(pos) + " runs off the end of the file";
      return d;
    }
    if (end == pos) {
      d.terminator_at = pos;
      return d;
    }
    if (end + 1 + kEntryNumberBytes > b.size()) {
      d.problem = "the size and offset of entry " + std::to_string(d.entries.size()) +
                  " run off the end of the file";
      return d;
    }
    DirectoryEntry e;
    e.name.assign(reinterpret_cast<const char*>(&b[pos]), end - pos);
    e.entry_at = pos;
    e.size = u32_at(b, e.size_at());
    e.offset = u32_at(b, e.offset_at());
    d.entries.push_back(std::move(e));
    pos = end + 1 + kEntryNumberBytes;
  }
}

bool member_in_file(const DirectoryEntry& entry, size_t file_size) {
  return static_cast<uint64_t>(entry.offset) + entry.size <= file_size;
}

std::optional<std::span<const uint8_t>> member_bytes(std::span<const uint8_t> file,
                                                     const DirectoryEntry& entry) {
  if (!member_in_file(entry, file.size())) {
    return std::nullopt;
  }
  return file.subspan(entry.offset, entry.size);
}

}  // namespace container
