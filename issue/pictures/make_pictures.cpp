// Draws the demo issue's full-screen pictures and writes them as IFF files:
//   BEGIN.LBM  640x480, 16 colours: the intro with the title
//   PIC0D.LBM  320x200, 16 colours: a chequered floor under a striped sun
//   PIC10.LBM  640x350, 16 colours: ridge lines of hills
//   PIC12.LBM  640x480, 16 colours: the Mandelbrot set
//   PIC13.LBM  320x200, 256 colours (PBM): a plasma
// Everything is computed here; the lettering uses the small bitmap alphabet below.
// Usage: make_pictures OUT_DIR

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/lbm/lbm_encoder.h"

namespace {

// A 5x7 alphabet of the characters the pictures use; bit 4 of a row is the leftmost pixel.
struct Glyph {
  char c;
  std::array<uint8_t, 7> rows;
};
constexpr std::array<Glyph, 18> kAlphabet = {{
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
}};

constexpr std::array<std::array<int, 4>, 4> kBayer = {
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

struct Canvas {
  lbm::IndexedImage image;
  Canvas(int w, int h) {
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w) * h, 0);
  }
  void set(int x, int y, int v) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
      image.pixels[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(v);
    }
  }
  int width() const { return image.width; }
  int height() const { return image.height; }
  // A value between palette steps, spread over two neighbouring entries with a 4x4 dither.
  void dither(int x, int y, double level, int first, int steps) {
    const double t = std::clamp(level, 0.0, 1.0) * (steps - 1);
    const int base = static_cast<int>(t);
    const double frac = t - base;
    const int pick = frac * 16 > kBayer[y & 3][x & 3] + 0.5 ? 1 : 0;
    set(x, y, first + std::min(base + pick, steps - 1));
  }
};

int text_width(std::string_view text, int scale) {
  return static_cast<int>(text.size()) * 6 * scale - scale;
}

void draw_text(Canvas& c, int x, int y, int scale, std::string_view text, int colour) {
  for (char ch : text) {
    for (const Glyph& g : kAlphabet) {
      if (g.c != ch) {
        continue;
      }
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g.rows[static_cast<size_t>(row)] & (0x10 >> col)) {
            for (int dy = 0; dy < scale; ++dy) {
              for (int dx = 0; dx < scale; ++dx) {
                c.set(x + col * scale + dx, y + row * scale + dy, colour);
              }
            }
          }
        }
      }
    }
    x += 6 * scale;
  }
}

// A caption in the lower right corner with a one-pixel-per-scale shadow.
void caption(Canvas& c, std::string_view text, int scale, int ink, int shadow) {
  const int x = c.width() - text_width(text, scale) - 4 * scale;
  const int y = c.height() - 11 * scale;
  draw_text(c, x + scale, y + scale, scale, text, shadow);
  draw_text(c, x, y, scale, text, ink);
}

lbm::Rgb rgb(double r, double g, double b) {
  auto c = [](double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return {c(r), c(g), c(b)};
}

// Intro: a dusk sky over dark hills, the title large in the middle.
lbm::IndexedImage begin_picture() {
  Canvas c(640, 480);
  auto& pal = c.image.palette;
  pal.push_back(rgb(0, 0, 0));
  for (int i = 0; i < 10; ++i) {  // 1..10: night blue to warm orange
    const double t = i / 9.0;
    pal.push_back(rgb(0.08 + 0.9 * t * t, 0.06 + 0.45 * t * t, 0.30 + 0.1 * t - 0.3 * t * t));
  }
  pal.push_back(rgb(0.05, 0.03, 0.10));  // 11 hills
  pal.push_back(rgb(0.15, 0.08, 0.22));  // 12 shadow
  pal.push_back(rgb(1.0, 0.85, 0.40));   // 13 gold
  pal.push_back(rgb(1.0, 0.97, 0.85));   // 14 cream
  pal.push_back(rgb(1.0, 1.0, 1.0));     // 15 stars
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      const double ridge = 380 + 30 * std::sin(x * 0.013) + 14 * std::sin(x * 0.041 + 1.3);
      if (y > ridge) {
        c.set(x, y, 11);
      } else {
        c.dither(x, y, y / 400.0, 1, 10);
      }
    }
  }
  for (int i = 0; i < 90; ++i) {  // stars from a small linear congruential sequence
    const unsigned s = static_cast<unsigned>(i) * 2654435761u;
    c.set(static_cast<int>(s % 640), static_cast<int>((s >> 12) % 200), 15);
  }
  const std::string_view title = "Vellaxo #4";
  const int scale = 9;
  const int x = (640 - text_width(title, scale)) / 2;
  const int y = 150;
  draw_text(c, x + 5, y + 6, scale, title, 12);
  draw_text(c, x, y, scale, title, 14);
  // A gold underline that fades in and out along its length.
  for (int yy = y + 80; yy < y + 86; ++yy) {
    for (int xx = x; xx < x + text_width(title, scale); ++xx) {
      c.set(xx, yy, 13);
    }
  }
  return c.image;
}

// 320x200: a chequered floor in perspective under a striped sun.
lbm::IndexedImage floor_picture() {
  Canvas c(320, 200);
  auto& pal = c.image.palette;
  pal.push_back(rgb(0, 0, 0));
  for (int i = 0; i < 6; ++i) {  // 1..6 sky
    pal.push_back(rgb(0.1 + 0.12 * i, 0.05 + 0.03 * i, 0.3 + 0.05 * i));
  }
  for (int i = 0; i < 3; ++i) {  // 7..9 sun
    pal.push_back(rgb(1.0, 0.9 - 0.25 * i, 0.2 + 0.1 * i));
  }
  pal.push_back(rgb(0.1, 0.9, 0.9));    // 10 floor light
  pal.push_back(rgb(0.05, 0.2, 0.35));  // 11 floor dark
  pal.push_back(rgb(0.9, 0.2, 0.6));    // 12 horizon line
  pal.push_back(rgb(1, 1, 1));          // 13 caption
  pal.push_back(rgb(0.2, 0.1, 0.3));    // 14 caption shadow
  pal.push_back(rgb(0.5, 0.5, 0.5));    // 15
  const int horizon = 120;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (y < horizon) {
        const double dx = x - 160, dy = y - 95;
        const bool stripe = y > 70 && ((y - 70) / 4) % 3 == 2;
        if (dx * dx + dy * dy < 55 * 55 && !stripe) {
          c.set(x, y, 7 + std::min(2, (y - 40) / 25));
        } else {
          c.dither(x, y, y / static_cast<double>(horizon), 1, 6);
        }
      } else if (y == horizon) {
        c.set(x, y, 12);
      } else {
        const double depth = 400.0 / (y - horizon + 2);
        const double u = (x - 160) * depth / 160.0;
        const bool light = (static_cast<int>(std::floor(u)) + static_cast<int>(depth)) % 2 == 0;
        c.set(x, y, light ? 10 : 11);
      }
    }
  }
  caption(c, "320x200 16", 1, 13, 14);
  return c.image;
}

// 640x350: ridge lines of hills, one colour per ridge, far to near.
lbm::IndexedImage hills_picture() {
  Canvas c(640, 350);
  auto& pal = c.image.palette;
  pal.push_back(rgb(0.55, 0.75, 0.95));  // 0 sky
  for (int i = 0; i < 12; ++i) {         // 1..12 ridges, far and pale to near and dark
    const double t = i / 11.0;
    pal.push_back(rgb(0.45 - 0.35 * t, 0.62 - 0.35 * t, 0.75 - 0.55 * t));
  }
  pal.push_back(rgb(1, 1, 0.9));    // 13 sun, caption
  pal.push_back(rgb(0, 0, 0));      // 14 caption shadow
  pal.push_back(rgb(0.8, 0.9, 1));  // 15
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      int v = 0;
      const double dx = x - 480, dy = y - 70;
      if (dx * dx + dy * dy < 30 * 30) {
        v = 13;
      }
      for (int r = 0; r < 12; ++r) {
        const double base = 120 + r * 19;
        const double h = base + 22 * std::sin(x * (0.006 + r * 0.0013) + r * 1.7) +
                         9 * std::sin(x * (0.023 + r * 0.002) + r);
        if (y > h) {
          v = 1 + r;
        }
      }
      c.set(x, y, v);
    }
  }
  caption(c, "640x350 16", 2, 13, 14);
  return c.image;
}

// 640x480: the Mandelbrot set, escape times in fifteen bands.
lbm::IndexedImage mandelbrot_picture() {
  Canvas c(640, 480);
  auto& pal = c.image.palette;
  pal.push_back(rgb(0, 0, 0));
  for (int i = 1; i < 15; ++i) {
    const double t = i / 14.0;
    pal.push_back(rgb(0.5 + 0.5 * std::sin(6.0 * t), 0.5 + 0.5 * std::sin(6.0 * t + 2.1),
                      0.5 + 0.5 * std::sin(6.0 * t + 4.2)));
  }
  pal.push_back(rgb(1, 1, 1));  // 15 caption
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const double cr = -2.2 + x * (3.2 / 640.0);
      const double ci = -1.2 + y * (2.4 / 480.0);
      double zr = 0, zi = 0;
      int n = 0;
      while (n < 120 && zr * zr + zi * zi < 4) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2 * zr * zi + ci;
        zr = t;
        ++n;
      }
      c.set(x, y, n == 120 ? 0 : 1 + (n % 14));
    }
  }
  caption(c, "640x480 16", 2, 15, 0);
  return c.image;
}

// 320x200, 256 colours: a plasma through a rainbow palette.
lbm::IndexedImage plasma_picture() {
  Canvas c(320, 200);
  auto& pal = c.image.palette;
  for (int i = 0; i < 254; ++i) {
    const double t = i / 254.0 * 6.2831853;
    pal.push_back(rgb(0.5 + 0.5 * std::sin(t), 0.5 + 0.5 * std::sin(t + 2.094),
                      0.5 + 0.5 * std::sin(t + 4.189)));
  }
  pal.push_back(rgb(1, 1, 1));  // 254 caption
  pal.push_back(rgb(0, 0, 0));  // 255 caption shadow
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double v =
          std::sin(x / 16.0) + std::sin(y / 11.0) + std::sin((x + y) / 23.0) +
          std::sin(std::sqrt((x - 160.0) * (x - 160.0) + (y - 100.0) * (y - 100.0)) / 9.0);
      c.set(x, y, static_cast<int>((v + 4) / 8 * 253.99));
    }
  }
  caption(c, "320x200 256", 1, 254, 255);
  return c.image;
}

bool write(const std::filesystem::path& path, const lbm::IndexedImage& image) {
  std::string error;
  const auto form = lbm::form_for(image.width, image.height, image.palette.size(), &error);
  if (!form) {
    std::fprintf(stderr, "make_pictures: %s: %s\n", path.string().c_str(), error.c_str());
    return false;
  }
  const auto bytes = lbm::encode(image, *form);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const bool ok =
      write(dir / "BEGIN.LBM", begin_picture()) && write(dir / "PIC0D.LBM", floor_picture()) &&
      write(dir / "PIC10.LBM", hills_picture()) && write(dir / "PIC12.LBM", mandelbrot_picture()) &&
      write(dir / "PIC13.LBM", plasma_picture());
  return ok ? 0 : 1;
}
