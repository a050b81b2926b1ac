#pragma once
// Unsigned 8-bit mono samples to a FLAC stream through libFLAC.

#include <cstdint>
#include <string>
#include <vector>

namespace vxexport {

// The FLAC file's bytes (STREAMINFO with the sample count and MD5). Throws
// std::runtime_error when the encoder refuses.
std::vector<uint8_t> encode_flac(const std::vector<uint8_t>& samples, uint32_t rate_hz);

}  // namespace vxexport
