#include <vector>

#include "fuzz/harness.h"
#include "tools/kit/font_layout.h"
#include "tools/kit/outline_font.h"
#include "tools/lbm/picture_fit.h"

namespace vxfuzz {

void material_one_input(const uint8_t* data, size_t size) {
  if (size == 0) {
    return;
  }
  const std::vector<uint8_t> bytes(data + 1, data + size);
  std::string error;
  switch (data[0] % 3) {
    case 0: {
      const auto picture = lbm::decode_picture(bytes, &error);
      if (!picture) {
        return;
      }
      const lbm::Mode& mode = lbm::kModes[data[0] / 3 % 3];
      const lbm::RgbPicture scaled =
          lbm::scale_to_mode(lbm::over_background(*picture, 0), mode,
                             data[0] & 0x40 ? lbm::Fit::kCrop : lbm::Fit::kLetterbox,
                             data[0] & 0x20 ? lbm::Scaling::kNearest : lbm::Scaling::kSmooth);
      require(scaled.width == mode.width && scaled.height == mode.height &&
                  scaled.pixels.size() == static_cast<size_t>(mode.width) * mode.height,
              "the scaled picture is not of the mode's size");
      const auto image = lbm::reduce_colours(
          scaled, mode, {.dither = (data[0] & 0x80) != 0, .palette = {}}, &error);
      if (image) {
        require(image->palette.size() <= mode.colours, "more colours than the mode shows");
        for (const uint8_t p : image->pixels) {
          require(p < image->palette.size(), "a pixel past the palette");
        }
      }
      break;
    }
    case 1: {
      const auto palette = lbm::parse_palette(bytes, 16, &error);
      require(!palette || (!palette->empty() && palette->size() <= 16), "a palette out of bounds");
      break;
    }
    default: {
      std::vector<char32_t> wanted;
      for (int b = 0; b < 256; ++b) {
        wanted.push_back(kit::text_code_point(static_cast<uint8_t>(b)));
      }
      const auto font = kit::render_outline(bytes, kit::kTextCellWidth, kit::kTextCellHeight,
                                            wanted, wanted, &error);
      if (font) {
        for (const auto& glyph : font->font.glyphs) {
          require(glyph.size() == static_cast<size_t>(font->font.row_bytes * font->font.height),
                  "a glyph of the wrong size");
        }
      }
      break;
    }
  }
}

}  // namespace vxfuzz
