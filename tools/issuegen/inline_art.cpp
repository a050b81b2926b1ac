// The inline pictures of the articles: one plane each, set pixels in the text colour.
//   0  the name band, 640 x 64 (80 bytes, four text lines), for one-column articles
//   1  a map of the reader screen, 288 x 176 (36 bytes, eleven lines), fits one column of 38
//   2  the mouse, 96 x 96 (12 bytes, six lines)

#include "tools/issuegen/artwork.h"

namespace issuegen {

namespace {

constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;

std::vector<uint8_t> bytes_of(const std::string& s) {
  return {s.begin(), s.end()};
}

Canvas name_band(const FontGlyphs& font) {
  Canvas c(640, 64);
  c.fill(0, 0, 639, 1, kOn);
  c.fill(0, 62, 639, 63, kOn);
  // Slanted stripes at both ends.
  for (int x = -64; x < 640; x += 8) {
    if (x < 176 || x > 440) {
      c.line(x, 59, x + 55, 4, kOn);
      c.line(x + 1, 59, x + 56, 4, kOn);
    }
  }
  c.fill(184, 4, 455, 59, kOff);
  const std::vector<uint8_t> name = {0x83, 0x84, ' ', 'V', 'E', 'L', 'L',
                                     'A',  'X',  'O', ' ', '#', '4'};
  c.text(320 - 8 * static_cast<int>(name.size()), 6, font.title, 16, 32, name, kOn);
  const std::vector<uint8_t> line = bytes_of("lemezmagazin - disk magazine");
  c.text(320 - 4 * static_cast<int>(line.size()), 42, font.text, 8, 16, line, kOn);
  return c;
}

Canvas screen_map(const FontGlyphs& font) {
  Canvas c(288, 176);
  c.frame(0, 0, 287, 175, kOn);
  c.frame(1, 1, 286, 174, kOn);
  // Title band.
  c.frame(6, 5, 281, 24, kOn);
  c.text(144 - 4 * 10, 7, font.text, 8, 16, bytes_of("C\xA1m / title"), kOn);
  // Text area with two columns of lines.
  c.frame(6, 29, 281, 139, kOn);
  for (int y = 35; y < 134; y += 6) {
    c.fill(12, y, 136, y + 1, kOn);
    c.fill(152, y, 276, y + 1, kOn);
  }
  c.fill(60, 66, 136, 83, kOff);
  c.frame(60, 66, 136, 83, kOn);
  c.text(66, 67, font.text, 8, 16, bytes_of("22 sor"), kOn);
  // Panel with seven buttons and the name plate.
  c.frame(6, 144, 281, 169, kOn);
  const int left[7] = {10, 24, 40, 54, 68, 84, 98};
  for (int b = 0; b < 7; ++b) {
    const int w = (b == 1 || b == 4) ? 15 : 13;
    c.frame(left[b], 149, left[b] + w - 1, 164, kOn);
    c.fill(left[b] + w - 1, 150, left[b] + w - 1, 164, kOn);
  }
  c.text(140, 149, font.text, 8, 16, bytes_of("VELLAXO #4"), kOn);
  return c;
}

Canvas mouse(const FontGlyphs&) {
  Canvas c(96, 96);
  // Cable.
  for (int t = 0; t < 2; ++t) {
    c.line(48 + t, 30, 48 + t, 18, kOn);
    c.line(48 + t, 18, 60 + t, 8, kOn);
    c.line(60 + t, 8, 80 + t, 6, kOn);
    c.line(80 + t, 6, 94, 14 + t, kOn);
  }
  // Body: a rounded outline.
  Canvas body(96, 96);
  body.disc(48, 52, 24, kOn);
  body.fill(24, 52, 72, 78, kOn);
  body.disc(48, 76, 16, kOn);
  body.fill(32, 76, 64, 92, kOn);
  body.disc(34, 78, 14, kOn);
  body.disc(62, 78, 14, kOn);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      if (body.at(x, y) &&
          !(body.at(x - 2, y) && body.at(x + 2, y) && body.at(x, y - 2) && body.at(x, y + 2))) {
        c.set(x, y, kOn);
      }
    }
  }
  // The two buttons.
  c.fill(47, 30, 48, 56, kOn);
  c.fill(25, 55, 71, 56, kOn);
  c.fill(30, 36, 44, 52, kOn);
  return c;
}

}  // namespace

std::vector<Canvas> draw_inline_pictures(const FontGlyphs& font) {
  return {name_band(font), screen_map(font), mouse(font)};
}

std::vector<uint8_t> build_inline_pic(const FontGlyphs& font) {
  return kit::inline_pic(draw_inline_pictures(font));
}

}  // namespace issuegen
