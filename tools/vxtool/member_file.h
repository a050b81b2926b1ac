#pragma once
// Reads one member out of a container file on the host, for the tool's verbs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vxtool {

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

}  // namespace vxtool
