#pragma once
// A small issue built in the test: fonts, panel and inline pieces, pictures and articles,
// each with recognisable bytes, so that whole runs of the reader can be checked.

#include <cstdint>
#include <string>
#include <vector>

#include "article/fonts.h"
#include "container/container_writer.h"
#include "screen/screen.h"
#include "support/iff_builder.h"
#include "support/screen_rig.h"

namespace vxtest {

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
