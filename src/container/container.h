#pragma once
// The resource container: the directory appended to "Vx#4.exe" behind its DOS load image,
// and the small file and memory-block primitives the rest of the engine uses.
//
// Member names are byte strings compared exactly; a name passed here ends at its first NUL
// byte or at the end of the view, whichever comes first.

#include <cstdint>
#include <string_view>

#include "container/fatal.h"

namespace platform {
class Machine;
}

namespace container {

inline constexpr std::string_view kContainerFile = "Vx#4.exe";

class Container {
 public:
  Container(platform::Machine& machine, Fatal& fatal);

  struct Member {
    uint16_t handle = 0;  // open read-only, positioned at the member's first byte
    uint32_t size = 0;
  };
  // Walks the directory from its first entry, one read call per byte. Ends the program with
  // kMsgFileError when the name is not there. The caller closes the handle.
  Member find_member(std::string_view name);
  // Loads a member of less than 64 KB whole into a new block of floor(size/16)+1
  // paragraphs with a NUL at offset `size`; returns the block's segment. Ends the program
  // with kMsgFileError, kMsgNoMemory or kMsgOutOfSegment on failure. `size`, when given, receives
  // the member's size: the offset of the NUL behind its bytes.
  uint16_t load_member(std::string_view name, uint16_t* size = nullptr);
  // The same for a member already found (by find_member, or by member_at for a tool that
  // read the directory once): the handle is closed.
  uint16_t load_found_member(std::string_view name, Member member, uint16_t* size = nullptr);
  // The member of `size` bytes at `offset` of the container, open as find_member leaves it.
  Member member_at(uint32_t offset, uint32_t size);
  // Releases a block; a failure is ignored.
  void free_block(uint16_t segment);

  // One-byte file primitives through the one-byte transfer buffer. A read that delivers
  // nothing returns what the buffer held before.
  uint8_t file_read_byte(uint16_t handle);
  // True when the byte was written (callers that ignore a failure may).
  bool file_write_byte(uint16_t handle, uint8_t value);
  void file_seek(uint16_t handle, uint32_t position);
  void file_close(uint16_t handle);

 private:
  platform::Machine& machine_;
  Fatal& fatal_;
  uint8_t transfer_byte_ = 0;
};

}  // namespace container
