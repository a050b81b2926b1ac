#pragma once
// Reading and writing whole files for the tool, with errors that name the file and the
// reason.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vxtool {

// The file's bytes, or nothing with `error` set to "cannot read PATH: REASON": also for a
// FIFO, a device, a folder or a file larger than platform::kMaxInputFileBytes, which are
// refused before anything is read (platform/regular_file.h).
std::optional<std::vector<uint8_t>> read_input_file(const std::filesystem::path& path,
                                                    std::string* error);

// Writes the whole file, whole or not at all and never through a link (output_file.h);
// false with `error` set to "cannot write PATH: REASON".
bool write_output(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                  std::string* error);

// The reason of the last failed C library call, as text.
std::string errno_text();

}  // namespace vxtool
