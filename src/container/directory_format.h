#pragma once
// Where the container's directory stands and how an entry is laid out: the directory
// starts at the end of the DOS load image that the MZ header gives and holds, per member,
// the name, a NUL, the size and the offset (32 bits each, little-endian); an empty name
// ends it. Shared by the engine's lookup, the host-side reader and the writer.

#include <cstddef>
#include <cstdint>

namespace container {

// The image end from MZ header bytes 2-3 (bytes in the last page) and 4 (pages; its high
// byte is not read), formed in 16 bits as the engine forms it: P x 512 when the last page
// is full (L = 0), (P - 1) x 512 + L otherwise.
constexpr uint16_t image_end(uint16_t last_page, uint16_t pages) {
  return last_page == 0 ? static_cast<uint16_t>(pages * 512)
                        : static_cast<uint16_t>((pages - 1) * 512 + last_page);
}

// The MZ header bytes the engine reads to find the directory.
inline constexpr size_t kHeaderBytesRead = 5;

// After an entry's name and its NUL: the size, then the offset.
inline constexpr size_t kEntrySizeField = 0;
inline constexpr size_t kEntryOffsetField = 4;
inline constexpr size_t kEntryNumberBytes = 8;
// An empty name (one NUL) ends the directory.
inline constexpr uint8_t kDirectoryTerminator = 0;

}  // namespace container
