#pragma once
// Images to PNG bytes in memory through libpng: indexed when the image has 256 colours or
// fewer (the reader's screens have 16), RGB otherwise.

#include <cstdint>
#include <vector>

#include "issue_view.h"

namespace vxexport {

std::vector<uint8_t> encode_png(const Image& image);

}  // namespace vxexport
