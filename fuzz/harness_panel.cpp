#include <algorithm>
#include <vector>

#include "fuzz/harness.h"
#include "support/screen_rig.h"

namespace vxfuzz {

void panel_one_input(const uint8_t* data, size_t size) {
  vxtest::ScreenRig rig(false);
  rig.put(vxtest::ScreenRig::kPanelSegment,
          std::vector<uint8_t>(data, data + std::min<size_t>(size, 0xFFFF)));
  rig.screen.build_reader_screen();
  for (uint8_t zone = screen::kZonePreviousPage; zone <= screen::kZoneQuit; ++zone) {
    rig.screen.draw_button_down(zone);
    rig.screen.draw_button_up(zone);
  }
  rig.machine.present();
}

}  // namespace vxfuzz
