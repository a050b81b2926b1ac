#pragma once
// A small issue built in the test: fonts, panel and inline pieces, pictures and articles,
// each with recognisable bytes, so that whole runs of the reader can be checked.

#include <cstdint>
#include <string>
#include <vector>

#include "article/fonts.h"
#include "container/container_writer.h"
#include "screen/screen.h"
#include "support/screen_rig.h"

namespace vxtest {

// "VX.CHR": text glyph g has every row = g; title glyph g has every row = g, g ^ FFh.
inline std::vector<uint8_t> make_fonts() {
  std::vector<uint8_t> f(20480);
  for (int g = 0; g < 256; ++g) {
    for (int r = 0; r < 16; ++r) {
      f[static_cast<size_t>(g * 16 + r)] = static_cast<uint8_t>(g);
    }
    for (int r = 0; r < 32; ++r) {
      f[static_cast<size_t>(4096 + g * 64 + 2 * r)] = static_cast<uint8_t>(g);
      f[static_cast<size_t>(4096 + g * 64 + 2 * r + 1)] = static_cast<uint8_t>(g ^ 0xFF);
    }
  }
  return f;
}

// "MENU.PIC": the panel and the fourteen button looks with the sizes the reader expects.
inline std::vector<uint8_t> make_menu_pic() {
  const uint16_t rows[7] = {40, 40, 40, 40, 40, 39, 40};
  const uint16_t bytes[7] = {7, 8, 7, 7, 8, 7, 7};
  std::vector<Piece> pieces = {filled_piece(64, 80, 4, 0x10)};
  for (int look = 0; look < 2; ++look) {
    for (int b = 0; b < 7; ++b) {
      pieces.push_back(
          filled_piece(rows[b], bytes[b], 4, static_cast<uint8_t>(0x20 + 0x10 * look + b * 2)));
    }
  }
  return piece_file(pieces);
}

// "VX.PIC": three one-plane pieces.
inline std::vector<uint8_t> make_vx_pic() {
  return piece_file(
      {filled_piece(16, 4, 1, 0xA5), filled_piece(32, 10, 1, 0x5A), filled_piece(8, 2, 1, 0xFF)});
}

// An IFF picture: `planes` 4 gives an ILBM of width x height, 8 a PBM; every pixel has
// value `colour`; the palette entry i is (4i, 4i, 4i) mod 256.
inline std::vector<uint8_t> make_picture(uint16_t width, uint16_t height, uint8_t planes,
                                         uint8_t colour) {
  std::vector<uint8_t> body;
  const int row_bytes = planes == 8 ? width : width / 8;
  const int segments = planes == 8 ? 1 : 4;
  for (int y = 0; y < height; ++y) {
    for (int p = 0; p < segments; ++p) {
      const uint8_t value =
          planes == 8 ? colour : static_cast<uint8_t>(((colour >> p) & 1) ? 0xFF : 0x00);
      int left = row_bytes;
      while (left > 0) {
        const int n = left > 128 ? 128 : left;
        body.push_back(static_cast<uint8_t>(257 - n));  // repeat the next byte n times
        body.push_back(value);
        left -= n;
      }
    }
  }
  auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) {
      v.push_back(static_cast<uint8_t>(x >> s));
    }
  };
  auto chunk = [&](std::vector<uint8_t>& v, const char* tag, const std::vector<uint8_t>& data) {
    v.insert(v.end(), tag, tag + 4);
    be32(v, static_cast<uint32_t>(data.size()));
    v.insert(v.end(), data.begin(), data.end());
    if (data.size() & 1) {
      v.push_back(0);
    }
  };
  std::vector<uint8_t> bmhd = {static_cast<uint8_t>(width >> 8),
                               static_cast<uint8_t>(width),
                               static_cast<uint8_t>(height >> 8),
                               static_cast<uint8_t>(height),
                               0,
                               0,
                               0,
                               0,
                               planes,
                               0,
                               1,
                               0,
                               0,
                               0,
                               10,
                               11,
                               static_cast<uint8_t>(width >> 8),
                               static_cast<uint8_t>(width),
                               static_cast<uint8_t>(height >> 8),
                               static_cast<uint8_t>(height)};
  std::vector<uint8_t> cmap;
  for (int i = 0; i < (1 << planes); ++i) {
    for (int c = 0; c < 3; ++c) {
      cmap.push_back(static_cast<uint8_t>(i * 4));
    }
  }
  std::vector<uint8_t> form(planes == 8 ? std::vector<uint8_t>{'P', 'B', 'M', ' '}
                                        : std::vector<uint8_t>{'I', 'L', 'B', 'M'});
  chunk(form, "BMHD", bmhd);
  chunk(form, "CMAP", cmap);
  chunk(form, "BODY", body);
  std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
  be32(out, static_cast<uint32_t>(form.size()));
  out.insert(out.end(), form.begin(), form.end());
  return out;
}

// Article bytes from a string in which "\r\n" ends lines and control codes are written as
// escapes by the caller.
inline std::vector<uint8_t> article(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The screen resources and the intro picture; the caller adds the articles.
inline std::vector<container::MemberData> base_members() {
  return {{screen::kInlinePicturesMember, make_vx_pic()},
          {article::kFontMember, make_fonts()},
          {screen::kPanelMember, make_menu_pic()},
          {"BEGIN.LBM", make_picture(640, 480, 4, 9)}};
}

}  // namespace vxtest
