#pragma once
// Writes modules in the layout of module.h, for the programs that make them (the demo
// issue's composer, `vxtool import` and `vxtool new`, benchmarks and tests): the header with
// the fields other tools expect, the instrument records, the order list, the pattern entries
// and the samples. The driver reads only part of what is written here.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "music/driver/module.h"

namespace music::driver {

// The header and the order list, up to the first pattern: the song name (at most 20 bytes),
// the tracker tag, file mark, file type, version, `initial_tempo`, the pattern count and
// the global volume 64; the order list holds `order` and the end marker behind it.
std::vector<uint8_t> module_header(std::string_view song_name, uint8_t initial_tempo,
                                   size_t patterns, std::span<const uint8_t> order);

// What an instrument record holds.
struct InstrumentRecord {
  std::string_view name = {};  // at most 12 bytes are kept
  uint16_t length = 0;
  uint16_t loop_start = 0;
  uint16_t loop_end = kNoLoop;
  uint8_t volume = 0;
  uint16_t c2_speed = kStandardC2Speed;
  // The paragraph of the file at which the sample starts, for other tools; left 0 when not
  // given (the driver places the samples itself).
  std::optional<uint16_t> position = std::nullopt;
};

// Record `index` (0 for instrument 1) of a module that holds at least its header.
void put_instrument(std::vector<uint8_t>& module, size_t index, const InstrumentRecord& record);

// Entry (row, channel) of pattern `pattern`, which the module already holds.
void put_entry(std::vector<uint8_t>& module, uint32_t pattern, uint32_t row, uint32_t channel,
               const PatternEntry& entry);

// Appends a sample behind what the module holds, padded to a multiple of 16 bytes; returns
// the paragraph it starts at.
uint16_t append_sample(std::vector<uint8_t>& module, std::span<const uint8_t> bytes);

}  // namespace music::driver
