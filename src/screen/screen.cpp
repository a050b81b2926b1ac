#include "screen/screen.h"

#include <utility>

#include "platform/machine.h"
#include "screen/palette.h"

namespace screen {

Screen::Screen(platform::Machine& machine, Palette& palette, const ResourceBlocks& blocks,
               TransitionInputs inputs)
    : machine_(machine), palette_(palette), blocks_(blocks), inputs_(std::move(inputs)) {}

void Screen::clear_text_layer(uint16_t n) {
  const uint16_t count = n < TextLayer::kSize ? n : TextLayer::kSize;
  for (uint16_t i = 0; i < count; ++i) {
    layer_.bytes[i] = 0;
  }
}

void Screen::build_reader_screen() {
  palette_.fade_to_black();
  machine_.set_video_mode(0x12);  // clears the screen to pixel value 0
  palette_.set_identity_attributes();
  palette_.set_black();  // drawn while black; the caller fades the scheme in
  draw_panel_piece(0, kPanelOffset);
  for (uint8_t b = 0; b < kButtonColumns.size(); ++b) {
    draw_panel_piece(static_cast<uint8_t>(b + 1 + button_states_[b]),
                     static_cast<uint16_t>(kButtonRowOffset + kButtonColumns[b]));
  }
}

void Screen::show_page(PageComposer& page) {
  clear_text_layer(TextLayer::kSize);
  page.lay_out_page();
  // Hiding the pointer also enables all four planes, so set layer bits show pixel value 15.
  machine_.hide_pointer();
  if (palette_.is_dark()) {
    copy_layer_plain();
  } else if (inputs_.music_playing()) {
    column_wipe();
  } else {
    slide_in();
  }
  if (page.page_index() == 0) {
    disable_button(kZonePreviousPage);
  } else {
    enable_button(kZonePreviousPage);
  }
  if (!page.has_next_page()) {
    disable_button(kZoneNextPage);
  } else {
    enable_button(kZoneNextPage);
  }
  machine_.show_pointer();
}

}  // namespace screen
