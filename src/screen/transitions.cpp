// The three ways a composed page reaches the text area (video offset 0F00h on): a plain
// copy, the column wipe (while music plays) and the slide-in. Each writes whole layer bytes
// without selecting planes: the caller's hide_pointer has enabled all four.

#include "platform/machine.h"
#include "screen/screen.h"

namespace screen {
namespace {

constexpr uint16_t kLayerRows = TextLayer::kSize / TextLayer::kRowBytes;

}  // namespace

void Screen::copy_layer_plain() {
  for (uint16_t i = 0; i < TextLayer::kSize; ++i) {
    machine_.write_display(static_cast<uint16_t>(TextLayer::kVideoOffset + i), layer_.bytes[i]);
  }
}

void Screen::column_wipe() {
  const uint8_t speed = inputs_.speed_value();
  for (int c = TextLayer::kRowBytes - 1; c >= 0; --c) {
    for (uint16_t r = 0; r < kLayerRows; ++r) {
      const uint16_t i = static_cast<uint16_t>(r * TextLayer::kRowBytes + c);
      machine_.write_display(static_cast<uint16_t>(TextLayer::kVideoOffset + i), layer_.bytes[i]);
    }
    // The wipe's delay: the speed value x 20 turns of a counting loop, one turn taken as 1
    // microsecond.
    machine_.delay_us(static_cast<uint64_t>(speed) * 20);
  }
}

void Screen::slide_in() {
  // Widths 1, 5, ..., 73, then 80: the page's left part grows in from the right edge.
  uint16_t w = 1;
  for (;;) {
    for (uint16_t r = 0; r < kLayerRows; ++r) {
      const uint16_t row = static_cast<uint16_t>(r * TextLayer::kRowBytes);
      const uint16_t to =
          static_cast<uint16_t>(TextLayer::kVideoOffset + row + TextLayer::kRowBytes - w);
      for (uint16_t j = 0; j < w; ++j) {
        machine_.write_display(static_cast<uint16_t>(to + j), layer_.bytes[row + j]);
      }
    }
    // One step per displayed frame, so the slide is seen.
    machine_.wait_frame();
    if (w == TextLayer::kRowBytes) {
      break;
    }
    w = static_cast<uint16_t>(w + 4 < 77 ? w + 4 : TextLayer::kRowBytes);
  }
}

}  // namespace screen
