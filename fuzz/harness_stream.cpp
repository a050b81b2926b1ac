#include <utility>
#include <vector>

#include "container/container.h"
#include "container/container_writer.h"
#include "container/member_stream.h"
#include "fuzz/harness.h"
#include "fuzz/harness_machine.h"

namespace vxfuzz {

namespace {

// The container for an input that does not start with "M": one member "BEGIN.LBM" made of
// 16,384 - data[0] zero bytes and then the rest of the input.
std::vector<uint8_t> behind_filler(const uint8_t* data, size_t size) {
  std::vector<uint8_t> member(container::MemberStream::kBufferSize - data[0], 0);
  member.insert(member.end(), data + 1, data + size);
  return container::build_container({{"BEGIN.LBM", std::move(member)}});
}

}  // namespace

void stream_one_input(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file;
  if (size > 0 && data[0] != 'M') {
    file = behind_filler(data, size);
    data = file.data();
    size = file.size();
  }
  InputEngine in(data, size);
  container::Container& c = in.engine.container();
  container::MemberStream& s = in.engine.stream();
  try {
    s.open("BEGIN.LBM");
    // As the picture loader goes: the header, the colour map, then the body.
    s.find_tag("BMHD");
    for (int i = 0; i < 10; ++i) {
      s.next_word();
    }
    s.find_tag("CMAP");
    for (int i = 0; i < 48; ++i) {
      s.next_byte();
    }
    s.find_tag("BODY");
    for (int i = 0; i < 40000 && !s.past_end(); ++i) {
      s.next_byte();
    }
    c.file_close(s.handle());
  } catch (const rig::EngineError&) {
  }
}

}  // namespace vxfuzz
