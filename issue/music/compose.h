#pragma once
// The demo issue's background music, composed and synthesised here: a four-channel module
// (bass, lead, arpeggio or pad, drums) with its instruments made from simple waveforms and
// noise, and the driver member that stands for the loadable driver.

#include <cstdint>
#include <string_view>
#include <vector>

namespace demo_music {

// The module "SAXOPHO.STM".
std::vector<uint8_t> compose_module();
// The member "MODUL.DRV": a short identification block.
std::vector<uint8_t> driver_member();

}  // namespace demo_music
