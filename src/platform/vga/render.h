#pragma once
// Turns the adapter's state into RGB pixels, as the monitor would show them: in the planar
// modes a pixel's value takes bit k from plane k, goes through the attribute controller's
// palette register to a DAC entry; in mode 13h the byte is the DAC entry. A 6-bit DAC
// component c becomes the 8-bit (c << 2) | (c >> 4).
//
// The renderer keeps its last frame and the display memory it was made from: a new frame
// renders again only the bytes of display memory that changed since (a wipe's column, a
// button), unless the colours or the mode changed, and says where it changed (Frame's
// `serial` and `changed`). Every frame is the same picture a whole rendering would make.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/vga/vga.h"

namespace platform {

class VgaRenderer {
 public:
  // Renders the current mode at its own resolution. The frame stays valid until the next
  // call. In text mode the frame is empty (0 x 0).
  Frame render(const Vga& vga);

 private:
  // Renders display memory bytes [from, to) of row `y` (planar: 8 pixels a byte).
  void render_bytes(const Vga& vga, int y, int from, int to);

  std::vector<uint32_t> pixels_;
  uint64_t serial_ = 0;
  // What the last frame was made from: the mode, the colours of the pixel values (16 in the
  // planar modes, 256 in 13h) and the display memory it shows (the planes, or the one
  // window of 13h, `row_bytes` x `height` bytes each).
  const VideoModeInfo* info_ = nullptr;
  std::array<uint32_t, 256> colours_{};
  std::array<std::vector<uint8_t>, 4> shown_;
};

// The 8-bit form of a 6-bit DAC component.
constexpr uint8_t expand_component(uint8_t c) {
  return static_cast<uint8_t>((c << 2) | (c >> 4));
}

}  // namespace platform
