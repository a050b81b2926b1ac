#pragma once
// The 44-byte header of a WAV file of unsigned 8-bit mono samples, as `vxtool music` writes
// it (and the benchmark's libxmp contender, so that both write the same file). The count is
// known before the first sample is rendered, so the header goes first and the samples
// stream behind it; an odd count takes the RIFF pad byte into the RIFF size.

#include <cstdint>
#include <vector>

namespace toolfiles {

std::vector<uint8_t> wav_header(uint32_t samples, uint32_t rate_hz);

}  // namespace toolfiles
