#include "article/fonts.h"

#include "platform/machine.h"
#include "screen/screen.h"

namespace article {
namespace {

constexpr uint16_t kTitleBandBytes = 2560;  // 32 rows of 80 bytes

}  // namespace

Fonts::Fonts(platform::Machine& machine, screen::Screen& screen,
             const screen::ResourceBlocks& blocks)
    : machine_(machine), screen_(screen), blocks_(blocks) {}

void Fonts::draw_glyph(uint8_t glyph, uint16_t offset, uint8_t italic) {
  auto& layer = screen_.text_layer().bytes;
  const platform::RealMemory& memory = machine_.memory();
  for (uint32_t r = 0; r < 16; ++r) {
    const uint32_t to = offset + r * screen::TextLayer::kRowBytes;
    if (to >= layer.size()) {
      break;  // a cell running past the layer's end is cut there
    }
    const uint8_t bits =
        memory.read8(blocks_.font, static_cast<uint16_t>(glyph * kTextGlyphBytes + r));
    // The upper eight rows shift right by the italic step: the glyph's rightmost pixel is lost.
    if (r < 8) {
      layer[to] = italic < 8 ? static_cast<uint8_t>(bits >> italic) : 0;
    } else {
      layer[to] = bits;
    }
  }
}

void Fonts::show_title(const char (&title)[kTitleField]) {
  screen_.clear_text_layer(kTitleBandBytes);
  // A field without its 00h shows its first 38 bytes, the most the band was made for.
  uint16_t n = 0;
  while (n < kTitleField - 1 && title[n] != '\0') {
    ++n;
  }
  auto& layer = screen_.text_layer().bytes;
  const platform::RealMemory& memory = machine_.memory();
  uint16_t c = static_cast<uint16_t>(40 - n);
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t g = static_cast<uint8_t>(title[i]);
    const uint16_t glyph = static_cast<uint16_t>(kTitleFontOffset + g * kTitleGlyphBytes);
    for (uint16_t r = 0; r < 32; ++r) {
      const uint16_t to = static_cast<uint16_t>(r * screen::TextLayer::kRowBytes + c);
      layer[to] = memory.read8(blocks_.font, static_cast<uint16_t>(glyph + 2 * r));
      layer[to + 1] = memory.read8(blocks_.font, static_cast<uint16_t>(glyph + 2 * r + 1));
    }
    c = static_cast<uint16_t>(c + 2);
  }
  // Hiding the pointer enables all four planes: set bits show pixel value 15.
  machine_.hide_pointer();
  for (uint16_t i = 0; i < kTitleBandBytes; ++i) {
    machine_.write_display(i, layer[i]);
  }
  machine_.show_pointer();
}

}  // namespace article
