// vxicon: draws the reader's icon, a small monitor showing a reader page (title band, two
// columns of text, the panel), from one list of rectangles on a 16 x 16 grid, so that the
// SVG and every PNG size show the same picture.
//   vxicon svg OUT.svg
//   vxicon png SIZE OUT.png     (SIZE a multiple of 16: 16, 32, 48, 64, 128, 256)

#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "os/new_file.h"
#include "os/png.h"

namespace {

struct Rect {
  int x, y, w, h;
  uint32_t rgb;
};

constexpr int kGrid = 16;
// Back to front.
constexpr std::array<Rect, 14> kIcon = {{
    {0, 1, 16, 12, 0x5C5088},  // the monitor's case
    {1, 2, 14, 10, 0x2C2440},  // the screen
    {2, 3, 12, 1, 0xFC8C00},   // the title band
    {2, 5, 5, 1, 0xDCDCE4},    // left column
    {2, 7, 4, 1, 0xDCDCE4},
    {2, 9, 5, 1, 0xDCDCE4},
    {9, 5, 5, 1, 0xDCDCE4},  // right column
    {9, 7, 5, 1, 0xDCDCE4},
    {9, 9, 3, 1, 0xDCDCE4},
    {2, 10, 2, 1, 0xA45C00},  // panel buttons
    {5, 10, 2, 1, 0xA45C00},
    {8, 10, 2, 1, 0xA45C00},
    {6, 13, 4, 1, 0x446058},  // the stand
    {4, 14, 8, 1, 0x446058},
}};

bool write_svg(const std::string& path) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
      << kGrid << ' ' << kGrid << "\" shape-rendering=\"crispEdges\">\n";
  for (const Rect& r : kIcon) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(r.rgb));
    out << "  <rect x=\"" << r.x << "\" y=\"" << r.y << "\" width=\"" << r.w << "\" height=\""
        << r.h << "\" fill=\"" << colour << "\"/>\n";
  }
  out << "</svg>\n";
  const std::string svg = out.str();
  const auto* bytes = reinterpret_cast<const uint8_t*>(svg.data());
  return os::replace_file(path, {bytes, svg.size()}) == 0;
}

bool write_png(const std::string& path, int size) {
  const int unit = size / kGrid;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  for (const Rect& r : kIcon) {
    for (int y = r.y * unit; y < (r.y + r.h) * unit; ++y) {
      for (int x = r.x * unit; x < (r.x + r.w) * unit; ++x) {
        uint8_t* p =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) *
                  4];
        p[0] = static_cast<uint8_t>(r.rgb >> 16);
        p[1] = static_cast<uint8_t>(r.rgb >> 8);
        p[2] = static_cast<uint8_t>(r.rgb);
        p[3] = 0xFF;
      }
    }
  }
  std::vector<uint8_t> png;
  return os::encode_png_rgba(size, size, rgba.data(), png) && os::replace_file(path, png) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  bool ok = false;
  if (a.size() == 2 && a[0] == "svg") {
    ok = write_svg(a[1]);
  } else if (a.size() == 3 && a[0] == "png") {
    const int size = std::atoi(a[1].c_str());
    if (size < kGrid || size % kGrid != 0) {
      std::fprintf(stderr, "vxicon: the size must be a multiple of %d\n", kGrid);
      return 2;
    }
    ok = write_png(a[2], size);
  } else {
    std::fprintf(stderr, "usage: vxicon svg OUT.svg | vxicon png SIZE OUT.png\n");
    return 2;
  }
  if (!ok) {
    std::fprintf(stderr, "vxicon: cannot write %s\n", a.back().c_str());
    return 1;
  }
  return 0;
}
