#include "hosts/sdl/window_painter.h"

#include <algorithm>
#include <cstring>

namespace hosts {
namespace {

// p and q mixed, q taking `weight` / 256, per 8-bit channel.
inline uint32_t blend(uint32_t p, uint32_t q, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t rb = ((p & 0xFF00FFu) * keep + (q & 0xFF00FFu) * weight) >> 8;
  const uint32_t g = ((p & 0x00FF00u) * keep + (q & 0x00FF00u) * weight) >> 8;
  return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

void fill_black(const PaintTarget& t, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row) {
    std::fill_n(t.pixels + static_cast<size_t>(row) * static_cast<size_t>(t.stride) +
                    static_cast<size_t>(x),
                static_cast<size_t>(w), 0u);
  }
}

}  // namespace

std::vector<WindowPainter::Tap> WindowPainter::taps(int frame_len, int base_len, int image_len,
                                                    int prescale) {
  std::vector<Tap> out(static_cast<size_t>(std::max(image_len, 0)));
  const int64_t len = image_len;
  if (prescale <= 0) {
    for (int64_t o = 0; o < len; ++o) {
      const int a =
          static_cast<int>(std::min<int64_t>((2 * o + 1) * frame_len / (2 * len), frame_len - 1));
      out[static_cast<size_t>(o)] = {a, a, 0};
    }
    return out;
  }
  // The enlarged frame has `texels` pixels along this axis, texel t showing the frame pixel
  // under its centre; the output pixel's centre falls between two texels, mixed linearly.
  const int64_t texels = int64_t{base_len} * prescale;
  const auto frame_pixel = [&](int64_t t) {
    return static_cast<int>(
        std::min<int64_t>((2 * t + 1) * frame_len / (2 * texels), frame_len - 1));
  };
  for (int64_t o = 0; o < len; ++o) {
    // The centre in 1/256 texels, less half a texel: where the mix between t0 and t0 + 1 is.
    const int64_t at = (2 * o + 1) * texels * 256 / (2 * len) - 128;
    const int64_t t0 = std::min(std::max<int64_t>(at, 0) >> 8, texels - 1);
    const int64_t t1 = std::min(t0 + 1, texels - 1);
    const int a = frame_pixel(t0);
    const int b = frame_pixel(t1);
    const uint32_t weight = (a == b || at < 0) ? 0u : static_cast<uint32_t>(at & 255);
    out[static_cast<size_t>(o)] = {a, weight == 0 ? a : b, weight};
  }
  return out;
}

std::pair<int, int> WindowPainter::output_range(const std::vector<Tap>& taps, int from, int to) {
  const auto reads = [from, to](const Tap& t) {
    return (t.a >= from && t.a < to) || (t.weight != 0 && t.b >= from && t.b < to);
  };
  int first = -1;
  int last = -1;
  for (size_t o = 0; o < taps.size(); ++o) {
    if (reads(taps[o])) {
      if (first < 0) {
        first = static_cast<int>(o);
      }
      last = static_cast<int>(o);
    }
  }
  return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

const uint32_t* WindowPainter::scaled_row(const uint32_t* frame, int row, int x0, int x1,
                                          int keep_row) {
  for (int s = 0; s < 2; ++s) {
    if (scaled_row_[s] == row) {
      return scaled_[s].data();
    }
  }
  // Rows are asked for from the top down: the slot with the upper row is free, unless it
  // holds the row the caller still needs.
  int slot = scaled_row_[0] <= scaled_row_[1] ? 0 : 1;
  if (keep_row >= 0 && scaled_row_[slot] == keep_row) {
    slot = 1 - slot;
  }
  std::vector<uint32_t>& out = scaled_[slot];
  out.resize(static_cast<size_t>(x1 - x0));
  const uint32_t* src = frame + static_cast<size_t>(row) * static_cast<size_t>(frame_w_);
  if (column_repeat_ == 1) {
    std::memcpy(out.data(), src + x0, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
  } else if (column_repeat_ > 1) {
    for (int o = x0; o < x1;) {
      const int a = o / column_repeat_;
      const int end = std::min((a + 1) * column_repeat_, x1);
      std::fill(out.begin() + (o - x0), out.begin() + (end - x0), src[a]);
      o = end;
    }
  } else {
    for (int o = x0; o < x1; ++o) {
      const Tap& t = column_taps_[static_cast<size_t>(o)];
      out[static_cast<size_t>(o - x0)] =
          t.weight == 0 ? src[t.a] : blend(src[t.a], src[t.b], t.weight);
    }
  }
  scaled_row_[slot] = row;
  return out.data();
}

void WindowPainter::paint_rows(const uint32_t* frame, const PaintTarget& target, int x0, int x1,
                               int y0, int y1) {
  scaled_row_[0] = scaled_row_[1] = -1;
  const size_t n = static_cast<size_t>(x1 - x0);
  for (int oy = y0; oy < y1; ++oy) {
    const Tap& t = row_taps_[static_cast<size_t>(oy)];
    uint32_t* out = target.pixels +
                    static_cast<size_t>(image_.y + oy) * static_cast<size_t>(target.stride) +
                    static_cast<size_t>(image_.x + x0);
    const uint32_t* upper = scaled_row(frame, t.a, x0, x1, -1);
    if (t.weight == 0) {
      std::memcpy(out, upper, n * sizeof(uint32_t));
      continue;
    }
    const uint32_t* lower = scaled_row(frame, t.b, x0, x1, t.a);  // beside the upper one
    for (size_t i = 0; i < n; ++i) {
      out[i] = blend(upper[i], lower[i], t.weight);
    }
  }
}

std::optional<ImageRect> WindowPainter::paint(const uint32_t* frame, int width, int height,
                                              ScaleMode mode, const PaintTarget& target, bool whole,
                                              std::optional<ImageRect> changed) {
  if (frame == nullptr || width <= 0 || height <= 0 || target.pixels == nullptr ||
      target.width <= 0 || target.height <= 0) {
    return std::nullopt;
  }
  const bool reshaped = width != frame_w_ || height != frame_h_ || target.width != target_w_ ||
                        target.height != target_h_ || mode != mode_;
  if (reshaped) {
    frame_w_ = width;
    frame_h_ = height;
    target_w_ = target.width;
    target_h_ = target.height;
    mode_ = mode;
    const Placement place = place_image(mode, target.width, target.height);
    // Never outside the target, whatever the placement says.
    image_.x = std::clamp(place.image.x, 0, target.width - 1);
    image_.y = std::clamp(place.image.y, 0, target.height - 1);
    image_.w = std::clamp(place.image.w, 1, target.width - image_.x);
    image_.h = std::clamp(place.image.h, 1, target.height - image_.y);
    column_taps_ = taps(width, kBaseWindowWidth, image_.w, place.prescale);
    row_taps_ = taps(height, kBaseWindowHeight, image_.h, place.prescale);
    column_repeat_ = image_.w % width == 0 ? image_.w / width : 0;
    for (size_t o = 0; o < column_taps_.size() && column_repeat_ != 0; ++o) {
      const Tap& t = column_taps_[o];
      if (t.weight != 0 || t.a != static_cast<int>(o) / column_repeat_) {
        column_repeat_ = 0;
      }
    }
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (whole || reshaped || painted_.size() != count) {
    fill_black(target, 0, 0, target.width, image_.y);
    fill_black(target, 0, image_.y + image_.h, target.width, target.height - image_.y - image_.h);
    fill_black(target, 0, image_.y, image_.x, image_.h);
    fill_black(target, image_.x + image_.w, image_.y, target.width - image_.x - image_.w, image_.h);
    paint_rows(frame, target, 0, image_.w, 0, image_.h);
    painted_.assign(frame, frame + count);
    return ImageRect{0, 0, target.width, target.height};
  }
  // The frame pixels that changed, as one rectangle, looked for where they can have.
  int look_x0 = 0;
  int look_x1 = width;
  int look_y0 = 0;
  int look_y1 = height;
  if (changed) {
    look_x0 = std::clamp(changed->x, 0, width);
    look_x1 = std::clamp(changed->x + changed->w, look_x0, width);
    look_y0 = std::clamp(changed->y, 0, height);
    look_y1 = std::clamp(changed->y + changed->h, look_y0, height);
  }
  int x0 = width;
  int x1 = 0;
  int y0 = height;
  int y1 = 0;
  const size_t look_n = static_cast<size_t>(look_x1 - look_x0);
  for (int y = look_y0; y < look_y1 && look_n > 0; ++y) {
    const uint32_t* now = frame + static_cast<size_t>(y) * static_cast<size_t>(width);
    uint32_t* was = painted_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    if (std::memcmp(now + look_x0, was + look_x0, look_n * sizeof(uint32_t)) == 0) {
      continue;
    }
    int l = look_x0;
    while (now[l] == was[l]) {
      ++l;
    }
    int r = look_x1 - 1;
    while (now[r] == was[r]) {
      --r;
    }
    x0 = std::min(x0, l);
    x1 = std::max(x1, r + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
    std::memcpy(was + l, now + l, static_cast<size_t>(r + 1 - l) * sizeof(uint32_t));
  }
  if (x1 <= x0) {
    return std::nullopt;
  }
  const auto [ox0, ox1] = output_range(column_taps_, x0, x1);
  const auto [oy0, oy1] = output_range(row_taps_, y0, y1);
  if (ox1 <= ox0 || oy1 <= oy0) {
    return std::nullopt;  // only pixels that no output pixel shows
  }
  paint_rows(frame, target, ox0, ox1, oy0, oy1);
  return ImageRect{image_.x + ox0, image_.y + oy0, ox1 - ox0, oy1 - oy0};
}

}  // namespace hosts
