#include "tools/kit/pieces.h"

#include <algorithm>

namespace kit {

namespace {

size_t u16(std::span<const uint8_t> b, size_t at) {
  return static_cast<size_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

std::optional<std::vector<Piece>> read_piece_file(std::span<const uint8_t> file, int planes,
                                                  std::string* error) {
  if (file.size() < 2) {
    *error = "too short for an offset table";
    return std::nullopt;
  }
  const size_t count = u16(file, 0) / 2;
  if (count == 0 || 2 * count > file.size()) {
    *error = "the offset table (" + std::to_string(count) + " pieces) runs past the end";
    return std::nullopt;
  }
  std::vector<Piece> pieces;
  for (size_t k = 0; k < count; ++k) {
    const size_t at = u16(file, 2 * k);
    if (at + 4 > file.size()) {
      *error = "piece " + std::to_string(k) + " at offset " + std::to_string(at) +
               " starts past the end";
      return std::nullopt;
    }
    Piece p;
    p.rows = static_cast<int>(u16(file, at));
    p.bytes_per_row = static_cast<int>(u16(file, at + 2));
    const size_t size = static_cast<size_t>(planes) * static_cast<size_t>(p.rows) *
                        static_cast<size_t>(p.bytes_per_row);
    if (size > file.size() - at - 4) {
      *error = "piece " + std::to_string(k) + " (" + std::to_string(p.rows) + " rows of " +
               std::to_string(p.bytes_per_row) + " bytes) runs past the end";
      return std::nullopt;
    }
    p.data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  file.begin() + static_cast<std::ptrdiff_t>(at + 4 + size));
    pieces.push_back(std::move(p));
  }
  return pieces;
}

Canvas piece_canvas(const Piece& piece, int planes) {
  Canvas c(piece.bytes_per_row * 8, piece.rows);
  const size_t plane_bytes = static_cast<size_t>(piece.rows) * piece.bytes_per_row;
  for (int plane = 0; plane < planes; ++plane) {
    for (int y = 0; y < piece.rows; ++y) {
      for (int x = 0; x < c.width(); ++x) {
        const size_t at = plane * plane_bytes + static_cast<size_t>(y) * piece.bytes_per_row +
                          static_cast<size_t>(x / 8);
        if (at < piece.data.size() && (piece.data[at] & (0x80 >> (x % 8)))) {
          c.set(x, y, static_cast<uint8_t>(c.at(x, y) | 1 << plane));
        }
      }
    }
  }
  return c;
}

std::vector<uint8_t> piece_bytes(const Piece& piece) {
  std::vector<uint8_t> out(4 + piece.data.size());
  out[0] = static_cast<uint8_t>(piece.rows);
  out[1] = static_cast<uint8_t>(piece.rows >> 8);
  out[2] = static_cast<uint8_t>(piece.bytes_per_row);
  out[3] = static_cast<uint8_t>(piece.bytes_per_row >> 8);
  std::copy(piece.data.begin(), piece.data.end(), out.begin() + 4);
  return out;
}

std::vector<uint8_t> inline_pic(const std::vector<Canvas>& pictures) {
  std::vector<std::vector<uint8_t>> pieces;
  for (const Canvas& c : pictures) {
    pieces.push_back(planar_piece(c, 0, 0, c.width() / 8, c.height(), kInlinePlanes));
  }
  return piece_file(pieces);
}

int look_left(int button) {
  return kButtonColumns[static_cast<size_t>(button)] * 8;
}

int look_top(int /*button*/, bool down) {
  return down ? kDownLooksTop : kUpLooksTop;
}

std::optional<std::vector<uint8_t>> menu_pic_from_drawing(const Canvas& drawing,
                                                          std::string* error) {
  if (drawing.width() != kDrawingWidth || drawing.height() != kDrawingHeight) {
    *error = "the panel drawing is " + std::to_string(drawing.width()) + " x " +
             std::to_string(drawing.height()) + "; it must be " + std::to_string(kDrawingWidth) +
             " x " + std::to_string(kDrawingHeight);
    return std::nullopt;
  }
  // Every pixel below the panel that no look takes must be black.
  Canvas used(kDrawingWidth, kDrawingHeight);
  std::vector<std::vector<uint8_t>> pieces;
  pieces.push_back(planar_piece(drawing, 0, 0, kDrawingWidth / 8, kPanelRows, kPanelPlanes));
  used.fill(0, 0, kDrawingWidth - 1, kPanelRows - 1, 1);
  for (const bool down : {false, true}) {
    for (int b = 0; b < 7; ++b) {
      const int x = look_left(b);
      const int y = look_top(b, down);
      const int bytes = kButtonBytes[static_cast<size_t>(b)];
      const int rows = kButtonRows[static_cast<size_t>(b)];
      pieces.push_back(planar_piece(drawing, x, y, bytes, rows, kPanelPlanes));
      used.fill(x, y, x + bytes * 8 - 1, y + rows - 1, 1);
    }
  }
  for (int y = 0; y < kDrawingHeight; ++y) {
    for (int x = 0; x < kDrawingWidth; ++x) {
      if (!used.at(x, y) && drawing.at(x, y) != 0) {
        *error = "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                 ") lies outside the panel and the button looks but is not black";
        return std::nullopt;
      }
    }
  }
  return piece_file(pieces);
}

std::optional<Canvas> drawing_from_menu_pic(std::span<const uint8_t> file, std::string* error) {
  const auto pieces = read_piece_file(file, kPanelPlanes, error);
  if (!pieces) {
    return std::nullopt;
  }
  if (pieces->size() != kPanelPieces) {
    *error =
        "it has " + std::to_string(pieces->size()) + " pieces, not " + std::to_string(kPanelPieces);
    return std::nullopt;
  }
  Canvas drawing(kDrawingWidth, kDrawingHeight);
  const auto place = [&](const Piece& p, int x0, int y0, int rows, int bytes,
                         const std::string& what) {
    if (p.rows != rows || p.bytes_per_row != bytes) {
      *error = what + " is " + std::to_string(p.rows) + " rows of " +
               std::to_string(p.bytes_per_row) + " bytes, not " + std::to_string(rows) + " of " +
               std::to_string(bytes);
      return false;
    }
    const Canvas c = piece_canvas(p, kPanelPlanes);
    for (int y = 0; y < c.height(); ++y) {
      for (int x = 0; x < c.width(); ++x) {
        drawing.set(x0 + x, y0 + y, c.at(x, y));
      }
    }
    return true;
  };
  if (!place((*pieces)[0], 0, 0, kPanelRows, kDrawingWidth / 8, "piece 0 (the panel)")) {
    return std::nullopt;
  }
  for (const bool down : {false, true}) {
    for (int b = 0; b < 7; ++b) {
      const size_t k = static_cast<size_t>(b + (down ? 8 : 1));
      if (!place((*pieces)[k], look_left(b), look_top(b, down), kButtonRows[static_cast<size_t>(b)],
                 kButtonBytes[static_cast<size_t>(b)], "piece " + std::to_string(k))) {
        return std::nullopt;
      }
    }
  }
  return drawing;
}

}  // namespace kit
