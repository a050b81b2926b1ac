#pragma once
// Images to PNG bytes in memory through os/png.h, which the screenshots and vxtool
// use too: paletted when the image has 256 colours or fewer (the reader's screens have 16),
// RGB otherwise. A failure throws.

#include <cstdint>
#include <vector>

#include "issue_view.h"

namespace vxexport {

std::vector<uint8_t> encode_png(const Image& image);

}  // namespace vxexport
