#pragma once
// Builds container files: a minimal MZ header whose bytes 2 to 4 put the directory right
// behind it, the directory (name, NUL, size, offset per member, then a NUL), and the
// members' bytes in the order given. Used by vxtool and by tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace container {

struct MemberData {
  std::string name;  // 1 to 12 bytes, 8.3 form
  std::vector<uint8_t> bytes;
};

// Checks a member name: 1-8 name characters, optionally "." and 1-3 extension characters,
// no spaces, control bytes, lower-case letters or characters DOS forbids. Returns an
// explanation when it is not acceptable.
std::optional<std::string> check_member_name(const std::string& name);

// The container's bytes. The stub is `stub_bytes` long (at least 28 and at most 65,535; the
// default is one header paragraph pair, 32 bytes). No check of the names is made here.
std::vector<uint8_t> build_container(const std::vector<MemberData>& members,
                                     uint16_t stub_bytes = 32);

// Writes the container to `path`. Returns false with `error` set on failure.
bool write_container(const std::filesystem::path& path, const std::vector<MemberData>& members,
                     std::string* error = nullptr);

}  // namespace container
