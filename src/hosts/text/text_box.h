#pragma once
// A box of text drawn over a graphics frame as the machine's text screen draws it: cells of
// 8 x 16 pixels in the VGA text font, the text colours of its attributes, and a double line
// of the character layout's box characters around it. For notes a host shows over the page
// (the keys, on F1), in the look of the setup dialog in the window.

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/text/text_renderer.h"

namespace hosts {

// Draws `lines` (bytes of the character layout; the first is the title, in yellow, the rest
// in white) centred in a box on blue over `pixels`, a frame of width x height (0xRRGGBB).
// Lines longer than the frame allows are cut; lines that do not fit below each other are
// left out.
void draw_text_box(std::vector<uint32_t>& pixels, int width, int height,
                   const std::vector<std::string>& lines, TextFont font);

}  // namespace hosts
