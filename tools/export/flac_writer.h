#pragma once
// Unsigned 8-bit mono samples to a FLAC stream through libFLAC.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vxexport {

// Vorbis comments, in order: field name (TITLE, ALBUM, ...) and UTF-8 value.
using FlacTags = std::vector<std::pair<std::string, std::string>>;

// The FLAC file's bytes (STREAMINFO with the sample count and MD5, then the tags). Throws
// std::runtime_error when the encoder refuses.
std::vector<uint8_t> encode_flac(const std::vector<uint8_t>& samples, uint32_t rate_hz,
                                 const FlacTags& tags = {});

}  // namespace vxexport
