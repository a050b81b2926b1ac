#include <algorithm>
#include <cstring>

#include "article/layout.h"
#include "fuzz/harness.h"
#include "support/screen_rig.h"

namespace vxfuzz {
namespace {

// Takes a little-endian length from the input and the bytes it names (as many as remain).
struct Cursor {
  const uint8_t* data;
  size_t size;

  uint16_t length() {
    uint16_t n = 0;
    for (int k = 0; k < 2 && size > 0; ++k) {
      n = static_cast<uint16_t>(n | (*data << (8 * k)));
      ++data;
      --size;
    }
    return n;
  }
  std::vector<uint8_t> take(size_t n) {
    n = std::min(n, size);
    std::vector<uint8_t> out(data, data + n);
    data += n;
    size -= n;
    return out;
  }
};

// Lays out pages 0, 1, ... of the text in one column width until a page has no successor or
// the page table ends; the first page goes through Screen::show_page.
void lay_out_all_pages(vxtest::ScreenRig& rig, uint16_t width, uint16_t text_size) {
  article::PageTable table{};
  article::PageSource source;
  source.text_segment = vxtest::ScreenRig::kTextSegment;
  source.column_width = width;
  source.page_table = &table;
  source.text_size = text_size;
  for (uint16_t p = 0; p <= article::kLastPage; ++p) {
    source.page = static_cast<uint16_t>(2 * p);
    article::ArticlePage page(rig.layout, source);
    if (p == 0) {
      rig.screen.show_page(page);
    } else {
      rig.screen.clear_text_layer(screen::TextLayer::kSize);
      page.lay_out_page();
    }
    if (page.next_page_entry() == article::kNoNextPage) {
      break;
    }
  }
}

}  // namespace

void article_one_input(const uint8_t* data, size_t size) {
  Cursor in{data, size};
  const uint16_t font_size = in.length();
  const uint16_t pieces_size = in.length();
  // Transition choices from the length bytes, which the layout never sees.
  const bool music_playing = size > 0 && (data[0] & 1) != 0;
  const uint8_t speed = size > 1 ? data[1] : 0;
  vxtest::ScreenRig rig(false);
  rig.put(vxtest::ScreenRig::kFontSegment, in.take(font_size));
  rig.put(vxtest::ScreenRig::kInlineSegment, in.take(pieces_size));
  // The text as the loader leaves it: at most 65,535 bytes and a 00h behind them.
  std::vector<uint8_t> text = in.take(0xFFFF);
  const uint16_t text_size = static_cast<uint16_t>(text.size());
  text.push_back(0);
  rig.put(vxtest::ScreenRig::kTextSegment, text);

  // The title field as an article link fills it: the text's first bytes, 00h-terminated.
  char title[39] = {};
  std::memcpy(title, text.data(), std::min<size_t>(text.size(), sizeof(title) - 1));
  rig.fonts.show_title(title);

  // Two columns on a dark screen (the plain copy), then one column on a lit one (the wipe
  // while music plays, the slide-in otherwise).
  lay_out_all_pages(rig, 38, text_size);
  rig.music_playing = music_playing;
  rig.speed_value = speed;
  rig.palette.fade_to_scheme();
  lay_out_all_pages(rig, 80, text_size);
  rig.machine.present();
}

}  // namespace vxfuzz
