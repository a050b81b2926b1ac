#pragma once
// The PieceFile members "VX.PIC" (inline pictures, one plane) and "MENU.PIC" (the panel and
// its buttons, four planes): pieces read out of a file and put together from drawings, and
// the one drawing a maker gives for the whole panel.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "tools/kit/canvas.h"

namespace kit {

inline constexpr int kInlinePlanes = 1;
inline constexpr int kPanelPlanes = 4;

// One piece: its size and `planes` planes of rows x bytes_per_row bytes.
struct Piece {
  int rows = 0;
  int bytes_per_row = 0;
  std::vector<uint8_t> data;
};

// The pieces of a PieceFile whose pixels have `planes` planes. The count is the first
// offset divided by 2. Nothing, with `error` set, when the table or a piece runs past the
// end of the file.
std::optional<std::vector<Piece>> read_piece_file(std::span<const uint8_t> file, int planes,
                                                  std::string* error);

// A piece as pixel values, and back.
Canvas piece_canvas(const Piece& piece, int planes);
std::vector<uint8_t> piece_bytes(const Piece& piece);

// "VX.PIC" from its pictures (each a multiple of 8 pixels wide), piece 0 first.
std::vector<uint8_t> inline_pic(const std::vector<Canvas>& pictures);

// The panel's pieces: 0 the panel (64 rows of 80 bytes), 1-7 the up looks of buttons 0-6,
// 8-14 their down looks; button b stands at byte column kButtonColumns[b] from row 436 (the
// reader screen's layout, screen/screen.h).
using screen::kButtonColumns;
inline constexpr std::array<int, 7> kButtonRows = {40, 40, 40, 40, 40, 39, 40};
inline constexpr std::array<int, 7> kButtonBytes = {7, 8, 7, 7, 8, 7, 7};
inline constexpr int kPanelRows = 64;
inline constexpr int kPanelPieces = 15;
// The buttons' top row in the panel.
inline constexpr int kButtonTop =
    (screen::kButtonRowOffset - screen::kPanelOffset) / screen::TextLayer::kRowBytes;

// The panel drawing: 640 x 144 pixel values; rows 0-63 the panel, rows 64-103 the up looks
// and rows 104-143 the down looks, each button at its own place across.
inline constexpr int kDrawingWidth = 640;
inline constexpr int kDrawingHeight = 144;
inline constexpr int kUpLooksTop = 64;
inline constexpr int kDownLooksTop = 104;

// Where button b's look of the given kind lies in the drawing: left pixel, top row.
int look_left(int button);
int look_top(int button, bool down);

// "MENU.PIC" from a drawing. Pixels the pieces do not take must be 0 (black): the first
// such pixel is returned as an error, so that nothing drawn is silently dropped.
std::optional<std::vector<uint8_t>> menu_pic_from_drawing(const Canvas& drawing,
                                                          std::string* error);
// The drawing of a "MENU.PIC" (nothing, with `error` set, when it does not have the 15
// pieces of their sizes).
std::optional<Canvas> drawing_from_menu_pic(std::span<const uint8_t> file, std::string* error);

}  // namespace kit
