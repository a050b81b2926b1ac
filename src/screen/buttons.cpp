// The seven buttons of the panel: each has an up look (piece b + 1 of "MENU.PIC") and a down
// look (piece b + 8); its state (0 enabled, 7 disabled) is also the offset of its look.

#include "screen/screen.h"

namespace screen {
namespace {

// Zones outside 80h-86h name no button; they are ignored instead of indexing past the
// tables.
bool button_index(uint8_t zone, uint8_t& index) {
  index = static_cast<uint8_t>(zone - kZonePreviousPage);
  return zone >= kZonePreviousPage && index < kButtonColumns.size();
}

}  // namespace

void Screen::draw_button_down(uint8_t zone) {
  uint8_t b = 0;
  if (button_index(zone, b)) {
    draw_panel_piece(static_cast<uint8_t>(b + 8),
                     static_cast<uint16_t>(kButtonRowOffset + kButtonColumns[b]));
  }
}

void Screen::draw_button_up(uint8_t zone) {
  uint8_t b = 0;
  if (button_index(zone, b)) {
    draw_panel_piece(static_cast<uint8_t>(b + 1),
                     static_cast<uint16_t>(kButtonRowOffset + kButtonColumns[b]));
  }
}

void Screen::enable_button(uint8_t zone) {
  uint8_t b = 0;
  if (button_index(zone, b) && button_states_[b] != kButtonEnabled) {
    button_states_[b] = kButtonEnabled;
    draw_button_up(zone);
  }
}

void Screen::disable_button(uint8_t zone) {
  uint8_t b = 0;
  if (button_index(zone, b) && button_states_[b] != kButtonDisabled) {
    button_states_[b] = kButtonDisabled;
    draw_button_down(zone);
  }
}

}  // namespace screen
