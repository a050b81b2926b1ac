#include "container/container.h"
#include "container/member_stream.h"
#include "harness.h"
#include "harness_machine.h"

namespace vxfuzz {

void stream_one_input(const uint8_t* data, size_t size) {
  InputMachine in(data, size);
  container::Container c(in.tm.machine, in.fatal);
  container::MemberStream s(in.tm.machine, c, in.fatal);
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
  } catch (const platform::ProcessExit&) {
  }
}

}  // namespace vxfuzz
