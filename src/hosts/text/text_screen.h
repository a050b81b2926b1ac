#pragma once
// The machine's text screen (mode 03h) as cells: 80 x 25 characters, each a byte of the
// machine's character layout (codepage/codepage.h) and an attribute (low nibble foreground,
// high nibble background), and the cursor where the text services leave it. A host that
// shows text mode in a window keeps one of these, fed with what the program prints, and
// draws it with text_renderer.h; a host whose text mode is the terminal needs none.

#include <array>
#include <cstdint>
#include <string_view>

namespace hosts {

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // Light grey on black: what a mode set and the clearing scroll leave.
  static constexpr uint8_t kDefaultAttribute = 0x07;

  struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = kDefaultAttribute;
  };
  struct Cursor {
    int row = 0;
    int column = 0;
  };

  // Puts bytes on the screen as the DOS print services do: CR returns to the line's start,
  // LF goes one line down, BS one cell back (not past the line's start), TAB to the next
  // multiple of eight, BEL sounds nothing; every other byte is a character written at the
  // cursor, which moves on, wrapping at the line's end. Going below the last line scrolls
  // the screen up by one line.
  void write(std::string_view bytes);
  // Text as the host's text output receives it (UTF-8, see dos_text_to_utf8), turned back
  // into bytes of the character layout; a code point the layout lacks shows as '?'.
  void write_utf8(std::string_view utf8);
  // Blanks every cell; `home` also moves the cursor to the top-left corner.
  void clear(bool home);
  // Writes `bytes` from (row, column) on in `attribute`, cut at the line's end, as a host's
  // own screens (the issue shelf) draw: no control byte is interpreted, the cursor stays.
  void put_at(int row, int column, std::string_view bytes, uint8_t attribute);
  void set_cursor(Cursor cursor);

  const Cell& cell(int row, int column) const {
    return cells_[static_cast<size_t>(row * kColumns + column)];
  }
  Cursor cursor() const { return cursor_; }
  // Bumped by every change, so that a host redraws only when something changed.
  uint64_t generation() const { return generation_; }

 private:
  void put(uint8_t byte);
  void line_feed();

  std::array<Cell, static_cast<size_t>(kColumns* kRows)> cells_{};
  Cursor cursor_;
  uint64_t generation_ = 0;
};

}  // namespace hosts
