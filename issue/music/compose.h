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

// A module's first bytes up to its patterns, zeroed patterns included: the header (name,
// tracker tag, file type 2, version 2.21, tempo, pattern count, global volume 64) and the
// order list, `order` followed by 99s.
std::vector<uint8_t> module_skeleton(std::string_view name, uint8_t tempo, size_t patterns,
                                     const std::vector<uint8_t>& order);

}  // namespace demo_music
