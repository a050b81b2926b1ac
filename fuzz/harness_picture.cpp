#include <vector>

#include "container/container.h"
#include "container/member_stream.h"
#include "harness.h"
#include "harness_machine.h"
#include "picture/picture_loader.h"
#include "screen/palette.h"

namespace vxfuzz {

void picture_one_input(const uint8_t* data, size_t size) {
  QuietMachine tm;
  tm.write_container({{"P.LBM", std::vector<uint8_t>(data, data + size)}});
  TerminateFatal fatal(tm.machine);
  container::Container container(tm.machine, fatal);
  container::MemberStream stream(tm.machine, container, fatal);
  screen::Palette palette(tm.machine);
  picture::PictureLoader loader(tm.machine, stream, palette, fatal);
  try {
    loader.decode("P.LBM");
    tm.machine.present();
  } catch (const platform::ProcessExit&) {
  }
}

}  // namespace vxfuzz
