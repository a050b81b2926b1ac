// The panel and the button looks. Pixel values follow the colour schemes: 8 to 15 a grey
// ramp (15 the lightest), 1-3 and 5-7 two three-step colour ramps, 0 black.

#include <functional>

#include "tools/issuegen/artwork.h"

namespace issuegen {

namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kAccentDark = 1;
constexpr uint8_t kAccent = 3;
constexpr uint8_t kSecond = 7;

using Shape = std::function<void(Canvas&, int dx, int dy, uint8_t value)>;

// A shape in `value` with a one-pixel black outline around it.
void outlined(Canvas& c, const Shape& shape, uint8_t value) {
  // Every one of the nine offsets is stamped in black first, then the shape itself is stamped at
  // 0, 0. This leaves black only in the one-pixel ring around it. Reversing the order would cover
  // the shape in black.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      shape(c, dx, dy, kBlack);
    }
  }
  shape(c, 0, 0, value);
}

// Draws button `button`'s icon centred on cx, cy. The three paint spots are outlined one after
// another, so each later spot and its outline covers part of the earlier ones. The dot of button 5
// gets no outline. Any other button number draws nothing.
void icon(Canvas& c, int button, int cx, int cy) {
  switch (button) {
    case 0:  // previous page
      outlined(
          c,
          [&](Canvas& k, int dx, int dy, uint8_t v) {
            k.triangle(cx - 9 + dx, cy + dy, cx + 7 + dx, cy - 10 + dy, cx + 7 + dx, cy + 10 + dy,
                       v);
          },
          kAccent);
      break;
    case 1:  // next page
      outlined(
          c,
          [&](Canvas& k, int dx, int dy, uint8_t v) {
            k.triangle(cx + 9 + dx, cy + dy, cx - 7 + dx, cy - 10 + dy, cx - 7 + dx, cy + 10 + dy,
                       v);
          },
          kAccent);
      break;
    case 2:  // back: an arrow that turns round
      outlined(
          c,
          [&](Canvas& k, int dx, int dy, uint8_t v) {
            k.fill(cx + 5 + dx, cy - 5 + dy, cx + 8 + dx, cy + 9 + dy, v);
            k.fill(cx - 4 + dx, cy - 5 + dy, cx + 8 + dx, cy - 2 + dy, v);
            k.triangle(cx - 12 + dx, cy - 4 + dy, cx - 4 + dx, cy - 11 + dy, cx - 4 + dx,
                       cy + 4 + dy, v);
          },
          kAccent);
      break;
    case 3:  // colour scheme: three overlapping paint spots
      outlined(
          c, [&](Canvas& k, int dx, int dy, uint8_t v) { k.disc(cx + dx, cy - 5 + dy, 6, v); }, 3);
      outlined(
          c, [&](Canvas& k, int dx, int dy, uint8_t v) { k.disc(cx - 6 + dx, cy + 5 + dy, 6, v); },
          7);
      outlined(
          c, [&](Canvas& k, int dx, int dy, uint8_t v) { k.disc(cx + 6 + dx, cy + 5 + dy, 6, v); },
          4);
      break;
    case 4:  // music: an eighth note
      outlined(
          c,
          [&](Canvas& k, int dx, int dy, uint8_t v) {
            k.disc(cx - 5 + dx, cy + 7 + dy, 5, v);
            k.fill(cx - 1 + dx, cy - 12 + dy, cx + 1 + dx, cy + 7 + dy, v);
            for (int t = 0; t < 3; ++t) {
              k.line(cx + 1 + dx, cy - 12 + t + dy, cx + 8 + dx, cy - 5 + t + dy, v);
            }
            k.fill(cx + 7 + dx, cy - 5 + dy, cx + 9 + dx, cy + 1 + dy, v);
          },
          kSecond);
      break;
    case 5:  // the button without an action: a plain engraved dot
      c.disc(cx, cy, 3, 9);
      c.disc(cx - 1, cy - 1, 2, 8);
      break;
    case 6:  // quit: the power sign
      outlined(
          c,
          [&](Canvas& k, int dx, int dy, uint8_t v) {
            // A scratch canvas where 255 marks pixels not to copy. Only the ring's value 1 is
            // copied, one pixel lower, after the fill clears a gap at its top for the stem drawn
            // below.
            Canvas ring(40, 40, 255);
            ring.ring(20, 20, 10, 3, 1);
            ring.fill(15, 0, 25, 15, 255);
            for (int y = 0; y < 40; ++y) {
              for (int x = 0; x < 40; ++x) {
                if (ring.at(x, y) == 1) {
                  k.set(cx - 20 + x + dx, cy - 20 + y + dy + 1, v);
                }
              }
            }
            k.fill(cx - 1 + dx, cy - 12 + dy, cx + 1 + dx, cy + 1 + dy, v);
          },
          6);
      break;
    default:
      break;
  }
}

}  // namespace

// The glyphs are read at fixed offsets: text glyph k at 16k and title glyph k at 4096 + 64k. A
// slot that runs past the end of the file comes back zeroed, so a file of any size is accepted; a
// 4096-byte file, for example, gives every text glyph and blank titles.
FontGlyphs split_font_file(const std::vector<uint8_t>& font_file) {
  FontGlyphs g;
  for (size_t k = 0; k < 256; ++k) {
    const size_t text_at = 16 * k;
    const size_t title_at = 4096 + 64 * k;
    g.text.emplace_back(
        text_at + 16 <= font_file.size()
            ? std::vector<uint8_t>(font_file.begin() + static_cast<std::ptrdiff_t>(text_at),
                                   font_file.begin() + static_cast<std::ptrdiff_t>(text_at + 16))
            : std::vector<uint8_t>(16, 0));
    g.title.emplace_back(
        title_at + 64 <= font_file.size()
            ? std::vector<uint8_t>(font_file.begin() + static_cast<std::ptrdiff_t>(title_at),
                                   font_file.begin() + static_cast<std::ptrdiff_t>(title_at + 64))
            : std::vector<uint8_t>(64, 0));
  }
  return g;
}

Canvas draw_panel(const FontGlyphs& font) {
  Canvas c(640, kPanelRows, 11);
  c.fill(0, 0, 639, 0, 15);
  c.fill(0, 1, 639, 1, 13);
  c.fill(0, 62, 639, 62, 9);
  c.fill(0, 63, 639, 63, 8);
  // A thin band of the second colour ramp along the top.
  c.fill(0, 5, 639, 5, 5);
  c.fill(0, 6, 639, 6, 6);
  c.fill(0, 7, 639, 7, 7);
  c.fill(0, 8, 639, 8, 6);
  c.fill(0, 9, 639, 9, 5);
  // The well the buttons sit in.
  c.fill(0, 16, 411, 63 - 2, 9);
  c.fill(0, 16, 411, 17, 8);
  c.fill(410, 18, 411, 61, 14);
  c.fill(0, 60, 411, 61, 14);
  // The name plate at the right, sunk into the panel.
  c.bevel(420, 14, 631, 59, 2, 8, 14, 10);
  const std::vector<uint8_t> name = {0x83, 0x84, 'V', 'E', 'L', 'L', 'A', 'X', 'O', ' ', '#', '4'};
  // The name is centred in the plate's 212 columns: 12 glyphs of 16 pixels fill 192, so x = 420 +
  // 10 = 430.
  const int x = 420 + (212 - 16 * static_cast<int>(name.size())) / 2;
  // The name is drawn twice: a shadow in the dark accent, 2 pixels right and down, then the accent
  // on top of it.
  c.text(x + 2, 21, font.title, 16, 32, name, kAccentDark);
  c.text(x, 19, font.title, 16, 32, name, kAccent);
  // The panel carries the buttons' up looks too, so that it reads right on its own.
  for (int b = 0; b < 7; ++b) {
    const Canvas up = draw_button(b, false);
    for (int y = 0; y < up.height(); ++y) {
      for (int x = 0; x < up.width(); ++x) {
        // Button columns are counted in bytes of eight pixels, so they are multiplied by 8 here.
        c.set(kButtonColumns[static_cast<size_t>(b)] * 8 + x, kButtonTop + y, up.at(x, y));
      }
    }
  }
  return c;
}

Canvas draw_button(int button, bool down) {
  // The button's width is given in bytes, so 8 pixels a byte.
  const int w = kButtonBytes[static_cast<size_t>(button)] * 8;
  const int h = kButtonRows[static_cast<size_t>(button)];
  Canvas c(w, h, kBlack);
  if (down) {
    // A pressed button uses other bevel colours than a raised one, and its icon moves one pixel
    // right and down.
    c.bevel(1, 1, w - 2, h - 2, 2, 8, 13, 10);
  } else {
    c.bevel(1, 1, w - 2, h - 2, 2, 15, 8, 12);
  }
  const int shift = down ? 1 : 0;
  icon(c, button, w / 2 + shift, h / 2 + shift);
  return c;
}

Canvas draw_panel_drawing(const FontGlyphs& font) {
  Canvas drawing(kit::kDrawingWidth, kit::kDrawingHeight);
  const auto paste = [&drawing](const Canvas& c, int x0, int y0) {
    for (int y = 0; y < c.height(); ++y) {
      for (int x = 0; x < c.width(); ++x) {
        drawing.set(x0 + x, y0 + y, c.at(x, y));
      }
    }
  };
  paste(draw_panel(font), 0, 0);
  for (const bool down : {false, true}) {
    for (int b = 0; b < 7; ++b) {
      // The panel goes at the origin, then all fourteen looks at the places kit gives for each
      // button, up and down.
      paste(draw_button(b, down), kit::look_left(b), kit::look_top(b, down));
    }
  }
  return drawing;
}

std::vector<uint8_t> build_menu_pic(const FontGlyphs& font) {
  std::string error;
  // value() throws std::bad_optional_access if the drawing cannot be converted; the error text is
  // not passed on.
  return kit::menu_pic_from_drawing(draw_panel_drawing(font), &error).value();
}

}  // namespace issuegen
