// Arbitrary bytes as the member "P.LBM" of a container, decoded by the picture loader in a
// headless machine: header, colour map and body into emulated display memory. Every
// ending must be one of the reader's messages; nothing may read or write out of bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "container/container.h"
#include "container/container_writer.h"
#include "container/member_stream.h"
#include "picture/picture_loader.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "screen/palette.h"
#include "support/test_machine.h"

namespace {

struct Ended {};
class ThrowingFatal : public container::Fatal {
 public:
  [[noreturn]] void exit_with_message(uint8_t) override { throw Ended{}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxtest::TestMachine tm;
  tm.write_container({{"P.LBM", std::vector<uint8_t>(data, data + size)}});
  ThrowingFatal fatal;
  container::Container container(tm.machine, fatal);
  container::MemberStream stream(tm.machine, container, fatal);
  screen::Palette palette(tm.machine);
  picture::PictureLoader loader(tm.machine, stream, palette, fatal);
  try {
    loader.decode("P.LBM");
  } catch (const Ended&) {
  }
  return 0;
}
