#pragma once
// Turns the adapter's state into RGB pixels, as the monitor would show them: in the planar
// modes a pixel's value takes bit k from plane k, goes through the attribute controller's
// palette register to a DAC entry; in mode 13h the byte is the DAC entry. A 6-bit DAC
// component c becomes the 8-bit (c << 2) | (c >> 4).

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
  std::vector<uint32_t> pixels_;
};

// The 8-bit form of a 6-bit DAC component.
constexpr uint8_t expand_component(uint8_t c) {
  return static_cast<uint8_t>((c << 2) | (c >> 4));
}

}  // namespace platform
