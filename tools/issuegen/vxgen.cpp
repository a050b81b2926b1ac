// vxgen: makes the generated members.
//   vxgen fonts TEXT.psf[.gz] TITLE.psf[.gz] -o VX.CHR
//   vxgen panel VX.CHR -o MENU.PIC [--png PREVIEW.png]
//   vxgen inline VX.CHR -o VX.PIC [--png PREVIEW.png]

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "artwork.h"
#include "font_layout.h"
#include "platform/png.h"
#include "psf.h"

namespace {

constexpr uint32_t kPreviewColours[16] = {
    0x000000, 0x502C00, 0xA45C00, 0xFC8C00, 0x446058, 0x2C2440, 0x5C5088, 0x8C7CD0,
    0x345048, 0x446464, 0x587478, 0x70848C, 0x8894A4, 0xA4A8B8, 0xBCC0CC, 0xDCDCE4};

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "vxgen: cannot write %s\n", path.c_str());
  }
  return static_cast<bool>(out);
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vxgen: cannot open %s\n", path.c_str());
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// The pictures stacked, for looking at them: 4-bit values in the preview colours.
bool write_preview(const std::string& path, const std::vector<kit::Canvas>& pictures) {
  int width = 0;
  int height = 0;
  for (const auto& p : pictures) {
    width = std::max(width, p.width());
    height += p.height() + 4;
  }
  std::vector<uint32_t> px(static_cast<size_t>(width * height), 0x202020);
  int top = 0;
  for (const auto& p : pictures) {
    for (int y = 0; y < p.height(); ++y) {
      for (int x = 0; x < p.width(); ++x) {
        px[static_cast<size_t>((top + y) * width + x)] = kPreviewColours[p.at(x, y) & 15];
      }
    }
    top += p.height() + 4;
  }
  std::string error;
  if (!platform::write_png_rgb(path, width, height, px.data(), &error)) {
    std::fprintf(stderr, "vxgen: %s\n", error.c_str());
    return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: vxgen fonts TEXT.psf.gz TITLE.psf.gz -o VX.CHR\n"
               "       vxgen panel VX.CHR -o MENU.PIC [--png PREVIEW.png]\n"
               "       vxgen inline VX.CHR -o VX.PIC [--png PREVIEW.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 5 && a[0] == "fonts" && a[3] == "-o") {
    std::string error;
    const auto text = kit::read_font(a[1], &error);
    const auto title = text ? kit::read_font(a[2], &error) : std::nullopt;
    const auto file = title ? kit::build_font_file(*text, *title, &error) : std::nullopt;
    if (!file) {
      std::fprintf(stderr, "vxgen: %s\n", error.c_str());
      return 1;
    }
    return write_file(a[4], *file) ? 0 : 1;
  }
  if ((a.size() == 4 || (a.size() == 6 && a[4] == "--png")) &&
      (a[0] == "panel" || a[0] == "inline") && a[2] == "-o") {
    std::vector<uint8_t> font_file;
    if (!read_file(a[1], font_file)) {
      return 1;
    }
    const issuegen::FontGlyphs font = issuegen::split_font_file(font_file);
    const bool panel = a[0] == "panel";
    if (!write_file(a[3],
                    panel ? issuegen::build_menu_pic(font) : issuegen::build_inline_pic(font))) {
      return 1;
    }
    if (a.size() == 6) {
      std::vector<kit::Canvas> pictures;
      if (panel) {
        pictures.push_back(issuegen::draw_panel(font));
        for (const bool down : {false, true}) {
          for (int b = 0; b < 7; ++b) {
            pictures.push_back(issuegen::draw_button(b, down));
          }
        }
      } else {
        pictures = issuegen::draw_inline_pictures(font);
      }
      return write_preview(a[5], pictures) ? 0 : 1;
    }
    return 0;
  }
  return usage();
}
