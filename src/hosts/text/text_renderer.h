#pragma once
// Draws the text screen (text_screen.h) into RGB pixels as a VGA shows mode 03h: cells of
// 8 x 16 pixels, 640 x 400 in all, each glyph from an 8 x 16 font laid out in the machine's
// character layout, in the sixteen text colours, and the cursor as an underline in the
// cell's foreground colour on its two lines above the bottom one. Shared by every host
// that shows text mode in a window.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "hosts/text/text_screen.h"
#include "platform/host.h"

namespace hosts {

inline constexpr int kTextCellWidth = 8;
inline constexpr int kTextCellHeight = 16;
inline constexpr int kTextFrameWidth = TextScreen::kColumns * kTextCellWidth;  // 640
inline constexpr int kTextFrameHeight = TextScreen::kRows * kTextCellHeight;   // 400
// With a line of the host's own under the text screen (render's `line`).
inline constexpr int kTextFrameWithLineHeight = kTextFrameHeight + kTextCellHeight;

// 256 glyphs of 16 rows, one byte per row, bit 7 the leftmost pixel.
inline constexpr size_t kTextFontBytes = 256 * kTextCellHeight;
using TextFont = std::span<const uint8_t, kTextFontBytes>;

// The sixteen colours of the text attributes (0xRRGGBB), as the VGA's default palette
// gives them.
inline constexpr std::array<uint32_t, 16> kTextColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The cursor blinks as the VGA's does: 16 frames of 70 Hz shown, 16 hidden.
inline constexpr uint64_t kCursorBlinkUs = 16 * 1000000 / 70;
constexpr bool text_cursor_shown(uint64_t now_us) {
  return (now_us / kCursorBlinkUs) % 2 == 0;
}
// When the cursor next comes or goes: the deadline of a wait that shows it.
constexpr uint64_t next_cursor_blink_us(uint64_t now_us) {
  return (now_us / kCursorBlinkUs + 1) * kCursorBlinkUs;
}

class TextRenderer {
 public:
  explicit TextRenderer(TextFont font) : font_(font) {}
  // The screen as a 640 x 400 frame, valid until the next call. A `line` (code page bytes,
  // cut at 80) is drawn in a row of its own under the screen, yellow on blue: 640 x 416.
  platform::Frame render(const TextScreen& screen, bool cursor_shown, std::string_view line = {});

 private:
  // One cell's glyph with its top-left pixel at `y`, column `column`.
  void draw_cell(const TextScreen::Cell& cell, int y, int column);

  TextFont font_;
  std::vector<uint32_t> pixels_;
};

}  // namespace hosts
