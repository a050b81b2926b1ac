#pragma once
// Which members of the site's copy of the container are damaged: each member the manifest
// lists is looked up in the container's directory as the file holds it now (its offset and
// size there) and its bytes' SHA-256 compared with the one the manifest kept.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vxexport {

// A member as manifest.json lists it.
struct ListedMember {
  std::string name;  // UTF-8, each byte of the name as its code-page character
  uint64_t offset = 0;
  uint64_t size = 0;
  std::string sha256;
};

// One line per damaged or lost member, each naming `file` and the member; none when every
// listed member is whole where the directory places it.
std::vector<std::string> damaged_members(std::span<const uint8_t> container,
                                         const std::vector<ListedMember>& listed,
                                         const std::string& file);

}  // namespace vxexport
