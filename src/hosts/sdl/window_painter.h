#pragma once
// Paints frames of the emulated screen into the window's pixels, scaled to 4:3 as the scale
// mode places them (window_mapping.h), and repaints only what changed since the last frame it
// painted. A page wipe changes a band of columns and is repainted as that band; a palette
// fade changes every pixel and is repainted whole, once per frame shown. Kept free of SDL
// so that it can be tested directly.
//
// Scaling: every output pixel takes its colour from the frame pixel under its centre
// (nearest), or, in `sharp` mode between whole multiples, from the frame enlarged by whole
// multiples and then smoothed down: a blend of at most two neighbouring frame pixels per
// axis, in 1/256 steps, so that a stroke of one pixel keeps one width everywhere.

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/window_mapping.h"

namespace hosts {

// The window's pixels: 0xRRGGBB in the low 24 bits of each, rows `stride` pixels apart.
struct PaintTarget {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

class WindowPainter {
 public:
  // Paints `frame` (width x height pixels, 0xRRGGBB) into `target`. With `whole` set, or
  // when the frame's or the target's size or the mode changed since the last paint, the
  // whole target is painted, bars included; otherwise only the output pixels that depend
  // on frame pixels that changed. `changed`, when given, is where the frame can differ
  // from the last one painted (the caller knows every pixel outside it is as it was): only
  // there is it compared. Returns the rectangle of the target painted, or nothing when
  // nothing changed.
  std::optional<ImageRect> paint(const uint32_t* frame, int width, int height, ScaleMode mode,
                                 const PaintTarget& target, bool whole,
                                 std::optional<ImageRect> changed = std::nullopt);

 private:
  // Where one output column (or row) takes its colour from: frame pixel `a`, blended with
  // its neighbour `b` by `weight` / 256 (0: `a` alone).
  struct Tap {
    int a = 0;
    int b = 0;
    uint32_t weight = 0;
  };
  static std::vector<Tap> taps(int frame_len, int base_len, int image_len, int prescale);
  // The output range [first, last) of the taps that read frame pixels in [from, to).
  static std::pair<int, int> output_range(const std::vector<Tap>& taps, int from, int to);
  void paint_rows(const uint32_t* frame, const PaintTarget& target, int x0, int x1, int y0, int y1);
  // Frame row `row` scaled to output columns [x0, x1), from the cache when there; the row
  // `keep_row` (when not -1) stays cached.
  const uint32_t* scaled_row(const uint32_t* frame, int row, int x0, int x1, int keep_row);

  // What the last paint was made for.
  int frame_w_ = 0;
  int frame_h_ = 0;
  int target_w_ = 0;
  int target_h_ = 0;
  ScaleMode mode_ = ScaleMode::kSharp;
  ImageRect image_;
  std::vector<Tap> column_taps_;
  std::vector<Tap> row_taps_;
  // When each frame pixel of a row covers this many output pixels side by side from the
  // image's left edge (a whole multiple, or 1:1), the row is scaled by runs; 0 otherwise.
  int column_repeat_ = 0;
  std::vector<uint32_t> painted_;  // the frame last painted
  // Two frame rows scaled horizontally, and which frame rows they hold (-1: none).
  std::vector<uint32_t> scaled_[2];
  int scaled_row_[2] = {-1, -1};
};

}  // namespace hosts
