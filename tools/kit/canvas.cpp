#include "tools/kit/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace kit {

uint8_t Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return 0;
  }
  return px_[static_cast<size_t>(y * width_ + x)];
}

void Canvas::set(int x, int y, uint8_t value) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) {
    px_[static_cast<size_t>(y * width_ + x)] = value;
  }
}

void Canvas::fill(int x0, int y0, int x1, int y1, uint8_t value) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      set(x, y, value);
    }
  }
}

void Canvas::frame(int x0, int y0, int x1, int y1, uint8_t value) {
  fill(x0, y0, x1, y0, value);
  fill(x0, y1, x1, y1, value);
  fill(x0, y0, x0, y1, value);
  fill(x1, y0, x1, y1, value);
}

void Canvas::bevel(int x0, int y0, int x1, int y1, int width, uint8_t light, uint8_t dark,
                   uint8_t face) {
  fill(x0, y0, x1, y1, face);
  for (int k = 0; k < width; ++k) {
    fill(x0 + k, y0 + k, x1 - k, y0 + k, light);
    fill(x0 + k, y0 + k, x0 + k, y1 - k, light);
    fill(x0 + k + 1, y1 - k, x1 - k, y1 - k, dark);
    fill(x1 - k, y0 + k + 1, x1 - k, y1 - k, dark);
  }
}

void Canvas::line(int x0, int y0, int x1, int y1, uint8_t value) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (true) {
    set(x0, y0, value);
    if (x0 == x1 && y0 == y1) {
      return;
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::disc(int cx, int cy, int r, uint8_t value) {
  for (int y = -r; y <= r; ++y) {
    for (int x = -r; x <= r; ++x) {
      if (x * x + y * y <= r * r + r) {
        set(cx + x, cy + y, value);
      }
    }
  }
}

void Canvas::ring(int cx, int cy, int r, int thickness, uint8_t value) {
  const int inner = r - thickness;
  for (int y = -r; y <= r; ++y) {
    for (int x = -r; x <= r; ++x) {
      const int d = x * x + y * y;
      if (d <= r * r + r && d > inner * inner + inner) {
        set(cx + x, cy + y, value);
      }
    }
  }
}

void Canvas::triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t value) {
  const int left = std::min({x0, x1, x2});
  const int right = std::max({x0, x1, x2});
  const int top = std::min({y0, y1, y2});
  const int bottom = std::max({y0, y1, y2});
  const auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int a = edge(x0, y0, x1, y1, x, y);
      const int b = edge(x1, y1, x2, y2, x, y);
      const int c = edge(x2, y2, x0, y0, x, y);
      if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) {
        set(x, y, value);
      }
    }
  }
}

void Canvas::text(int x, int y, const std::vector<std::vector<uint8_t>>& glyphs, int glyph_width,
                  int glyph_height, const std::vector<uint8_t>& text, uint8_t value, int scale) {
  const int row_bytes = (glyph_width + 7) / 8;
  for (uint8_t ch : text) {
    if (ch < glyphs.size()) {
      const std::vector<uint8_t>& g = glyphs[ch];
      for (int r = 0; r < glyph_height; ++r) {
        for (int c = 0; c < glyph_width; ++c) {
          const size_t at = static_cast<size_t>(r * row_bytes + c / 8);
          if (at < g.size() && (g[at] & (0x80 >> (c % 8)))) {
            fill(x + c * scale, y + r * scale, x + c * scale + scale - 1, y + r * scale + scale - 1,
                 value);
          }
        }
      }
    }
    x += glyph_width * scale;
  }
}

namespace {

void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

int get16(const std::vector<uint8_t>& in, size_t at) {
  return at + 1 < in.size() ? in[at] | in[at + 1] << 8 : 0;
}

}  // namespace

std::vector<uint8_t> planar_piece(const Canvas& canvas, int x0, int y0, int width_bytes, int rows,
                                  int planes) {
  std::vector<uint8_t> out;
  put16(out, rows);
  put16(out, width_bytes);
  for (int plane = 0; plane < planes; ++plane) {
    for (int y = 0; y < rows; ++y) {
      for (int bx = 0; bx < width_bytes; ++bx) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          if (canvas.at(x0 + bx * 8 + bit, y0 + y) & (1 << plane)) {
            byte |= static_cast<uint8_t>(0x80 >> bit);
          }
        }
        out.push_back(byte);
      }
    }
  }
  return out;
}

std::vector<uint8_t> piece_file(const std::vector<std::vector<uint8_t>>& pieces) {
  std::vector<uint8_t> out;
  size_t offset = 2 * pieces.size();
  for (const auto& p : pieces) {
    put16(out, static_cast<int>(offset));
    offset += p.size();
  }
  for (const auto& p : pieces) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

std::vector<PieceSize> piece_sizes(const std::vector<uint8_t>& file) {
  std::vector<PieceSize> sizes;
  const size_t count = static_cast<size_t>(get16(file, 0)) / 2;
  for (size_t k = 0; k < count; ++k) {
    const auto at = static_cast<size_t>(get16(file, 2 * k));
    sizes.push_back({get16(file, at), get16(file, at + 2)});
  }
  return sizes;
}

}  // namespace kit
