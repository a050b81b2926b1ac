#include "tools/kit/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace kit {
namespace {

constexpr int kSmallestPixels = 4;  // below this no face is readable

struct LibraryDeleter {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDeleter {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// Loads and renders one glyph in one bit a pixel, hinted for monochrome; false when it
// fails.
bool render(FT_Face face, FT_UInt index) {
  return FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) == 0 &&
         FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0 &&
         face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
}

// The ascent and descent (pixels, the descent as a positive depth) at the face's size.
std::pair<int, int> extent(FT_Face face) {
  const FT_Size_Metrics& m = face->size->metrics;
  return {static_cast<int>((m.ascender + 63) >> 6), static_cast<int>((-m.descender + 63) >> 6)};
}

}  // namespace

bool is_outline_face(const std::vector<uint8_t>& data) {
  static constexpr std::array<std::array<uint8_t, 4>, 4> kTags = {
      {{0x00, 0x01, 0x00, 0x00}, {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'}, {'t', 't', 'c', 'f'}}};
  return data.size() >= 4 && std::any_of(kTags.begin(), kTags.end(), [&](const auto& tag) {
           return std::equal(tag.begin(), tag.end(), data.begin());
         });
}

std::optional<RenderedFace> render_outline(const std::vector<uint8_t>& data, int width, int height,
                                           const std::vector<char32_t>& wanted,
                                           const std::vector<char32_t>& fitting,
                                           std::string* error) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) {
    *error = "FreeType cannot start";
    return std::nullopt;
  }
  const Library library(raw_library);
  FT_Face raw_face = nullptr;
  if (data.empty() || FT_New_Memory_Face(library.get(), data.data(),
                                         static_cast<FT_Long>(data.size()), 0, &raw_face) != 0) {
    *error = "not a face FreeType reads";
    return std::nullopt;
  }
  const Face face(raw_face);
  if (!FT_IS_SCALABLE(face.get())) {
    *error = "not an outline face";
    return std::nullopt;
  }
  FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE);
  std::vector<std::pair<char32_t, FT_UInt>> glyphs;
  for (const char32_t cp : wanted) {
    const FT_UInt index = FT_Get_Char_Index(face.get(), cp);
    if (index != 0) {
      glyphs.emplace_back(cp, index);
    }
  }

  std::vector<FT_UInt> must_fit;
  for (const char32_t cp : fitting) {
    if (const FT_UInt index = FT_Get_Char_Index(face.get(), cp); index != 0) {
      must_fit.push_back(index);
    }
  }
  // The largest size at which the face's lines and the ink of the glyphs that must fit
  // fit the cell.
  int size = 0;
  for (int px = height; px >= kSmallestPixels && size == 0; --px) {
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(px)) != 0) {
      continue;
    }
    const auto [ascent, descent] = extent(face.get());
    if (ascent + descent > height) {
      continue;
    }
    bool fits = true;
    for (const FT_UInt index : must_fit) {
      if (render(face.get(), index) && (static_cast<int>(face->glyph->bitmap.width) > width ||
                                        static_cast<int>(face->glyph->bitmap.rows) > height)) {
        fits = false;
        break;
      }
    }
    size = fits ? px : 0;
  }
  if (size == 0) {
    *error = "no size of the face fits a " + std::to_string(width) + " x " +
             std::to_string(height) + " cell";
    return std::nullopt;
  }
  FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(size));
  const auto [ascent, descent] = extent(face.get());
  const int baseline = (height - ascent - descent) / 2 + ascent;

  RenderedFace rendered;
  rendered.pixel_size = size;
  // Monospaced as the face says, or as its glyphs that must fit come out: one advance.
  std::set<FT_Pos> advances;
  for (const FT_UInt index : must_fit) {
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_TARGET_MONO) == 0) {
      advances.insert(face->glyph->advance.x);
    }
  }
  rendered.monospaced = FT_IS_FIXED_WIDTH(face.get()) || advances.size() == 1;
  BitmapFont& font = rendered.font;
  font.width = width;
  font.height = height;
  font.row_bytes = (width + 7) / 8;
  for (const auto& [cp, index] : glyphs) {
    if (!render(face.get(), index)) {
      continue;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int ink = static_cast<int>(bm.width);
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Centred by its advance when that fits the cell, else by its ink.
    const int left =
        advance <= width ? (width - advance) / 2 + slot->bitmap_left : (width - ink) / 2;
    const int top = baseline - slot->bitmap_top;
    std::vector<uint8_t> cell(static_cast<size_t>(font.row_bytes) * static_cast<size_t>(height));
    for (int y = 0; y < static_cast<int>(bm.rows); ++y) {
      const int cy = top + y;
      if (cy < 0 || cy >= height) {
        continue;
      }
      const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < ink; ++x) {
        const int cx = left + x;
        if (cx < 0 || cx >= width || ((row[x / 8] >> (7 - x % 8)) & 1) == 0) {
          continue;
        }
        cell[static_cast<size_t>(cy * font.row_bytes + cx / 8)] |=
            static_cast<uint8_t>(0x80 >> (cx % 8));
      }
    }
    font.by_code_point.emplace(cp, static_cast<int>(font.glyphs.size()));
    font.glyphs.push_back(std::move(cell));
  }
  return rendered;
}

}  // namespace kit
