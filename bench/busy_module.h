#pragma once
// A second module for the music benchmark, unlike the demo song: all four channels sound
// on every row with looping instruments, the ticks are short, and every row carries an
// effect (arpeggio, volume slide, portamento both ways), so the driver's per-tick work and
// its mixing are both at their busiest.

#include <cstdint>
#include <vector>

namespace bench_music {

std::vector<uint8_t> busy_module();

}  // namespace bench_music
