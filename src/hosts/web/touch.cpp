#include "hosts/web/touch.h"

#include <cmath>

#include "hosts/text/text_screen.h"

namespace hosts {

void TouchGesture::start(int id, double x, double y, double time_ms, int fingers) {
  if (tracking_ || fingers > 1) {
    spoiled_ = true;  // pinching or resting a second finger: nothing comes of this touch
    return;
  }
  tracking_ = true;
  spoiled_ = false;
  id_ = id;
  x0_ = x;
  y0_ = y;
  t0_ = time_ms;
}

TouchGesture::Result TouchGesture::end(int id, double x, double y, double time_ms, bool cancelled) {
  if (!tracking_ || id != id_) {
    return {};
  }
  tracking_ = false;
  if (spoiled_ || cancelled || !std::isfinite(x) || !std::isfinite(y)) {
    return {};
  }
  const double dx = x - x0_;
  const double dy = y - y0_;
  const double ms = time_ms - t0_;
  if (ms < kLongPressMs && std::hypot(dx, dy) < kTapSlopPixels) {
    return {Kind::kTap, x0_, y0_};
  }
  if (ms < kSwipeMs && std::abs(dx) >= kSwipePixels && std::abs(dx) > 2 * std::abs(dy)) {
    return {dx < 0 ? Kind::kSwipeLeft : Kind::kSwipeRight, 0, 0};
  }
  return {};
}

namespace {

// The digit that starts the row as an answer's line ("N." after blanks), if any.
std::optional<char> answer_digit(const hosts::TextScreen& screen, int row) {
  int column = 0;
  while (column < hosts::TextScreen::kColumns && screen.cell(row, column).character == ' ') {
    ++column;
  }
  if (column + 1 >= hosts::TextScreen::kColumns) {
    return std::nullopt;
  }
  const uint8_t digit = screen.cell(row, column).character;
  if (digit < '0' || digit > '9' || screen.cell(row, column + 1).character != '.') {
    return std::nullopt;
  }
  return static_cast<char>(digit);
}

bool blank_row(const hosts::TextScreen& screen, int row) {
  for (int column = 0; column < hosts::TextScreen::kColumns; ++column) {
    const uint8_t c = screen.cell(row, column).character;
    if (c != ' ' && c != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<char> answer_on_row(const hosts::TextScreen& screen, int row) {
  const int prompt = screen.cursor().row;
  if (row < 0 || row >= prompt || row >= hosts::TextScreen::kRows) {
    return std::nullopt;
  }
  // From the prompt upwards: blank rows, then the answers' list, which ends at the first
  // row that is no answer.
  int r = prompt - 1;
  while (r >= 0 && blank_row(screen, r)) {
    --r;
  }
  while (r >= row) {
    const auto digit = answer_digit(screen, r);
    if (!digit) {
      return std::nullopt;
    }
    if (r == row) {
      return digit;
    }
    --r;
  }
  return std::nullopt;
}

}  // namespace hosts
