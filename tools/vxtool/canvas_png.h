#pragma once
// Drawings of pixel values as PNGs, in the colours the maker's verbs use: the first colour
// scheme for the panel, black and white for the inline pictures.

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/kit/canvas.h"

namespace vxtool {

uint32_t panel_colour(int value);   // 0xRRGGBB of pixel value 0-15 in the first scheme
uint32_t inline_colour(int value);  // 0 black (background), else white (the text colour)

bool write_canvas_png(const std::filesystem::path& path, const kit::Canvas& canvas,
                      uint32_t (*colour)(int), std::string* error);

}  // namespace vxtool
