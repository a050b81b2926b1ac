#include "hosts/text/text_screen.h"

#include <algorithm>
#include <string>

#include "codepage/codepage.h"

namespace hosts {
namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

}  // namespace

void TextScreen::write(std::string_view bytes) {
  for (const char c : bytes) {
    put(static_cast<uint8_t>(c));
  }
  ++generation_;
}

void TextScreen::write_utf8(std::string_view utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = codepage::next_code_point(utf8, i);
    if (cp < 0x20) {
      bytes.push_back(static_cast<char>(cp));  // the control codes printing passes through
    } else if (const auto b = codepage::byte_for_code_point(cp)) {
      bytes.push_back(static_cast<char>(*b));
    } else if (const auto* symbol = std::find(codepage::kCodePage.begin() + 1,
                                              codepage::kCodePage.begin() + 0x20, cp);
               symbol != codepage::kCodePage.begin() + 0x20) {
      bytes.push_back(static_cast<char>(symbol - codepage::kCodePage.begin()));  // 01h..1Fh symbols
    } else {
      bytes.push_back('?');
    }
  }
  write(bytes);
}

void TextScreen::clear(bool home) {
  cells_.fill(Cell{});
  if (home) {
    cursor_ = {};
  }
  ++generation_;
}

void TextScreen::put_at(int row, int column, std::string_view bytes, uint8_t attribute) {
  if (row < 0 || row >= kRows) {
    return;
  }
  for (const char byte : bytes) {
    if (column >= kColumns) {
      break;
    }
    if (column >= 0) {
      cells_[static_cast<size_t>(row * kColumns + column)] = {static_cast<uint8_t>(byte),
                                                              attribute};
    }
    ++column;
  }
  ++generation_;
}

void TextScreen::set_cursor(Cursor cursor) {
  cursor_ = {std::clamp(cursor.row, 0, kRows - 1), std::clamp(cursor.column, 0, kColumns - 1)};
  ++generation_;
}

void TextScreen::line_feed() {
  if (cursor_.row + 1 < kRows) {
    ++cursor_.row;
    return;
  }
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{});
}

void TextScreen::put(uint8_t byte) {
  switch (byte) {
    case kBell:
      return;
    case kBackspace:
      cursor_.column = std::max(cursor_.column - 1, 0);
      return;
    case kTab:
      cursor_.column = std::min((cursor_.column / 8 + 1) * 8, kColumns - 1);
      return;
    case kLineFeed:
      line_feed();
      return;
    case kCarriageReturn:
      cursor_.column = 0;
      return;
    default:
      break;
  }
  cells_[static_cast<size_t>(cursor_.row * kColumns + cursor_.column)] =
      Cell{byte, kDefaultAttribute};
  if (++cursor_.column == kColumns) {
    cursor_.column = 0;
    line_feed();
  }
}

}  // namespace hosts
