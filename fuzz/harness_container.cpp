/*
 * Runs the input bytes as the container, and for each of four names looks a member up, reads one
 * byte and closes it, then loads and frees it whole; engine errors count as normal outcomes.
 */
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/harness_machine.h"

namespace vxfuzz {

void container_one_input(const uint8_t* data, size_t size) {
  InputEngine in(data, size);
  container::Container& c = in.engine.container();
  constexpr std::string_view kNames[] = {"VX.PIC", "TARTALOM.TXT", "A", ""};
  for (std::string_view name : kNames) {
    try {
      const auto m = c.find_member(name);
      c.file_read_byte(m.handle);
      c.file_close(m.handle);
    } catch (const rig::EngineError&) {
    }
    // A separate try, so that a failed lookup or read above still lets load_member run on the same
    // name.
    try {
      c.free_block(c.load_member(name));
    } catch (const rig::EngineError&) {
    }
  }
}

}  // namespace vxfuzz
