#pragma once
// Reading whole input files for the tools, with errors that name the file and the reason.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace toolfiles {

// The file's bytes, or nothing with `error` set to "cannot read PATH: REASON": also for a
// FIFO, a device, a folder or a file larger than os::kMaxInputFileBytes, which are
// refused before anything is read (os/regular_file.h).
std::optional<std::vector<uint8_t>> read_input_file(const std::filesystem::path& path,
                                                    std::string* error);

// The reason of the last failed C library call, as text.
std::string errno_text();

}  // namespace toolfiles
