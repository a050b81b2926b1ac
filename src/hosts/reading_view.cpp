#include "hosts/reading_view.h"

#include <algorithm>
#include <cstddef>

namespace hosts {
namespace {

// The last row above the panel, and a row of the blank band under the title band.
constexpr int kAbovePanelRows = 416;
constexpr int kBlankRow = 40;

bool is_reader_screen(int width, int height) {
  return width == kReaderScreenWidth && height == kReaderScreenHeight;
}

}  // namespace

void apply_high_contrast(uint32_t* pixels, int width, int height) {
  if (!is_reader_screen(width, height)) {
    return;
  }
  const uint32_t paper = pixels[static_cast<size_t>(kBlankRow) * static_cast<size_t>(width)];
  const size_t count = static_cast<size_t>(kAbovePanelRows) * static_cast<size_t>(width);
  for (size_t i = 0; i < count; ++i) {
    pixels[i] = pixels[i] == paper ? kContrastPaper : kContrastInk;
  }
}

MagnifiedPoint magnify(const uint32_t* in, uint32_t* out, int width, int height, int x, int y) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (!is_reader_screen(width, height)) {
    std::copy(in, in + count, out);
    return {x, y};
  }
  const int half_w = width / 2;
  const int half_h = height / 2;
  const int left = std::clamp(x - half_w / 2, 0, width - half_w);
  const int top = std::clamp(y - half_h / 2, 0, height - half_h);
  for (int row = 0; row < height; ++row) {
    const uint32_t* from =
        in + static_cast<size_t>(top + row / 2) * static_cast<size_t>(width) + left;
    uint32_t* to = out + static_cast<size_t>(row) * static_cast<size_t>(width);
    for (int col = 0; col < width; ++col) {
      to[col] = from[col / 2];
    }
  }
  return {(x - left) * 2, (y - top) * 2};
}

}  // namespace hosts
