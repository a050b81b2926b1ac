#pragma once
// The text screen's font: the 8 x 16 VGA-style console font, laid out in the machine's
// character layout at build time (vxgen text-font), as the demo issue's text font is.
// Library vx_text_font.

#include "hosts/text/text_renderer.h"

namespace hosts {

TextFont vga_text_font();

}  // namespace hosts
