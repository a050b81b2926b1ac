#include "hosts/window_mapping.h"

#include <algorithm>

namespace hosts {

std::optional<ScaleMode> parse_scale_mode(std::string_view name) {
  if (name == "sharp") {
    return ScaleMode::kSharp;
  }
  if (name == "integer") {
    return ScaleMode::kInteger;
  }
  if (name == "nearest") {
    return ScaleMode::kNearest;
  }
  return std::nullopt;
}

std::string_view scale_mode_name(ScaleMode mode) {
  switch (mode) {
    case ScaleMode::kSharp:
      return "sharp";
    case ScaleMode::kInteger:
      return "integer";
    case ScaleMode::kNearest:
      return "nearest";
  }
  return "sharp";
}

namespace {

// Division rounding towards minus infinity, so positions left of or above the image map
// to negative coordinates instead of piling up on 0.
int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) {
  return -floor_div(-a, b);
}

int to_int(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -1000000000, 1000000000));
}

}  // namespace

ImageRect fit_image_4_3(int out_w, int out_h) {
  if (out_w <= 0 || out_h <= 0) {
    return {};
  }
  int w = out_w;
  int h = static_cast<int>(static_cast<int64_t>(out_w) * 3 / 4);
  if (h > out_h) {
    h = out_h;
    w = static_cast<int>(static_cast<int64_t>(out_h) * 4 / 3);
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

Placement place_image(ScaleMode mode, int out_w, int out_h) {
  const ImageRect fit = fit_image_4_3(out_w, out_h);
  const int whole = std::min(out_w / kBaseWindowWidth, out_h / kBaseWindowHeight);
  const ImageRect whole_rect{(out_w - whole * kBaseWindowWidth) / 2,
                             (out_h - whole * kBaseWindowHeight) / 2, whole * kBaseWindowWidth,
                             whole * kBaseWindowHeight};
  switch (mode) {
    case ScaleMode::kNearest:
      return {fit, 0};
    case ScaleMode::kInteger:
      return {whole >= 1 ? whole_rect : fit, 0};
    case ScaleMode::kSharp:
      break;
  }
  if (whole >= 1 && whole_rect.w >= kSharpWholeShare * fit.w) {
    return {whole_rect, 0};
  }
  // Enlarged past the rectangle by whole multiples, then smoothed down: a stroke of one
  // pixel becomes the same width everywhere, its edges softened by at most one pixel.
  return {fit, static_cast<int>(ceil_div(fit.w, kBaseWindowWidth))};
}

int default_window_scale(int avail_w, int avail_h) {
  return std::max(1, std::min(avail_w / kBaseWindowWidth, avail_h / kBaseWindowHeight));
}

WindowPlace fit_window_to_displays(WindowPlace wanted, const std::vector<ImageRect>& displays) {
  if (displays.empty()) {
    return wanted;
  }
  const ImageRect& w = wanted.rect;
  const auto overlap = [&](const ImageRect& d) {
    const int64_t across =
        std::min<int64_t>(int64_t{w.x} + w.w, int64_t{d.x} + d.w) - std::max<int64_t>(w.x, d.x);
    const int64_t down =
        std::min<int64_t>(int64_t{w.y} + w.h, int64_t{d.y} + d.h) - std::max<int64_t>(w.y, d.y);
    return across > 0 && down > 0 ? across * down : 0;
  };
  const ImageRect* on = &displays.front();
  int64_t best = 0;
  if (wanted.placed) {
    for (const ImageRect& d : displays) {
      if (overlap(d) > best) {
        best = overlap(d);
        on = &d;
      }
    }
  }
  WindowPlace fitted;
  fitted.placed = wanted.placed && best > 0;
  fitted.rect.w = std::clamp(w.w, 1, std::max(1, on->w));
  fitted.rect.h = std::clamp(w.h, 1, std::max(1, on->h));
  if (fitted.placed) {
    fitted.rect.x = std::clamp(w.x, on->x, on->x + on->w - fitted.rect.w);
    fitted.rect.y = std::clamp(w.y, on->y, on->y + on->h - fitted.rect.h);
  }
  return fitted;
}

Point window_to_mouse(const ImageRect& image, int mode_height, int wx, int wy) {
  if (image.w <= 0 || image.h <= 0) {
    return {};
  }
  return {to_int(floor_div(static_cast<int64_t>(wx - image.x) * kMouseWidth, image.w)),
          to_int(floor_div(static_cast<int64_t>(wy - image.y) * mode_height, image.h))};
}

Point mouse_to_window(const ImageRect& image, int mode_height, int mx, int my) {
  if (mode_height <= 0) {
    return {image.x, image.y};
  }
  return {image.x + to_int(ceil_div(static_cast<int64_t>(mx) * image.w, kMouseWidth)),
          image.y + to_int(ceil_div(static_cast<int64_t>(my) * image.h, mode_height))};
}

Point mouse_to_frame(int frame_w, int frame_h, int mode_height, int mx, int my) {
  if (mode_height <= 0) {
    return {};
  }
  return {to_int(floor_div(static_cast<int64_t>(mx) * frame_w, kMouseWidth)),
          to_int(floor_div(static_cast<int64_t>(my) * frame_h, mode_height))};
}

void draw_pointer(uint32_t* pixels, int width, int height, int stride, int hot_x, int hot_y) {
  for (int row = 0; row < kPointerHeight; ++row) {
    const int y = hot_y + row;
    if (y < 0 || y >= height) {
      continue;
    }
    const std::string_view line = kPointerShape[static_cast<size_t>(row)];
    for (int col = 0; col < kPointerWidth; ++col) {
      const int x = hot_x + col;
      const char c = line[static_cast<size_t>(col)];
      if (x < 0 || x >= width || c == '.') {
        continue;
      }
      pixels[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)] =
          c == 'X' ? 0x000000u : 0xFFFFFFu;
    }
  }
}

int wait_ms_until(uint64_t now_us, uint64_t until_us, int max_ms) {
  const uint64_t most = static_cast<uint64_t>(std::max(max_ms, 1));
  if (until_us <= now_us) {
    return 1;
  }
  const uint64_t ms = (until_us - now_us) / 1000 + ((until_us - now_us) % 1000 != 0 ? 1 : 0);
  return static_cast<int>(std::clamp<uint64_t>(ms, 1, most));
}

int idle_wait_ms(uint64_t now_us, uint64_t frame_period_us, int max_ms) {
  if (frame_period_us == 0) {
    return std::max(max_ms, 1);
  }
  return wait_ms_until(now_us, (now_us / frame_period_us + 1) * frame_period_us, max_ms);
}

}  // namespace hosts
