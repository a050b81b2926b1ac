#pragma once
// Two ways of showing the reader screen for reading, applied to the frame as the window
// shows it (never to the emulated screen, nor to screenshots): high contrast, the title
// band and the text area in yellow on black, and the magnifier, the half of the screen
// around the pointer at twice the size, every pixel repeated (pixel-sharp). Both for the
// 640 x 480 reader screen only; pictures keep their colours and size. Free of any window
// system: every host may use them.

#include <cstdint>

namespace hosts {

inline constexpr int kReaderScreenWidth = 640;
inline constexpr int kReaderScreenHeight = 480;
inline constexpr uint32_t kContrastInk = 0xFFFF00;
inline constexpr uint32_t kContrastPaper = 0x000000;

// In a reader-screen frame (`width` x `height`, row-major 0xRRGGBB), the rows above the
// panel (the title band, the text area and the blank bands beside them, 0-415): the
// background colour (that of the blank band under the title) becomes black and every other
// colour yellow, so a lit link line shows black on yellow. The panel keeps its colours.
// Other frame sizes are left alone.
void apply_high_contrast(uint32_t* pixels, int width, int height);

struct MagnifiedPoint {
  int x = 0;
  int y = 0;
};
// `out` (same size as `in`) receives the half-size area of `in` around the frame pixel
// (`x`, `y`), kept inside the frame, at twice the size. Returns where (`x`, `y`) stands in
// `out`. Frames other than the reader screen are copied as they are.
MagnifiedPoint magnify(const uint32_t* in, uint32_t* out, int width, int height, int x, int y);

}  // namespace hosts
