#pragma once
// The container's directory read from the file's bytes on the host, for the tools and the
// tests: the same walk as the engine's lookup (container.h), but bounded by the bytes at
// hand and reporting where it stops instead of ending the program (directory_format.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "container/directory_format.h"

namespace container {

struct DirectoryEntry {
  std::string name;
  uint32_t size = 0;
  uint32_t offset = 0;
  size_t entry_at = 0;  // file offset of the name's first byte; the size follows the NUL

  // File offset of the size field; the offset field follows it.
  size_t size_at() const { return entry_at + name.size() + 1 + kEntrySizeField; }
  size_t offset_at() const { return entry_at + name.size() + 1 + kEntryOffsetField; }
};

struct Directory {
  uint16_t start = 0;                   // the image end, where the directory begins
  std::vector<DirectoryEntry> entries;  // in directory order, up to the first problem
  size_t terminator_at = 0;             // file offset of the terminator, when it was found
  // Why the walk stopped before the terminator (the file ends first); empty when it found it.
  std::string problem;

  bool terminated() const { return problem.empty(); }
  // The first entry of that name, as the engine finds it (names compare exactly).
  const DirectoryEntry* find(std::string_view name) const;
};

Directory read_directory(std::span<const uint8_t> file);

// True when the member's bytes lie wholly inside a file of `file_size` bytes.
bool member_in_file(const DirectoryEntry& entry, size_t file_size);

// The member's bytes inside `file`, or nothing when they run past its end.
std::optional<std::span<const uint8_t>> member_bytes(std::span<const uint8_t> file,
                                                     const DirectoryEntry& entry);

}  // namespace container
