// The picture members a maker draws: `vxtool pieces` and `vxtool extract-pieces` ("VX.PIC",
// the inline pictures, black and white), `vxtool panel` ("MENU.PIC", the panel and its
// buttons, drawn in the 16 colours of the first colour scheme) and `panel --to-png`.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "canvas_png.h"
#include "cli.h"
#include "container_file.h"
#include "os/png.h"
#include "output_file.h"
#include "output_folder.h"
#include "pieces.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "verbs.h"

namespace vxtool {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kInk = 0xFFFFFF;  // a set pixel of an inline picture: the text colour
constexpr uint32_t kPaper = 0x000000;
constexpr int kMaxPieceWidth = 640;  // the text area
constexpr int kMaxPieceRows = 352;

std::string hex_colour(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

std::string at_pixel(int x, int y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

// The colour the reader shows for pixel value v in the first scheme, 6-bit to 8-bit.
uint32_t panel_colour(int v) {
  const auto c = screen::scheme_colour(0, static_cast<size_t>(v));
  const auto wide = [](uint8_t x) { return static_cast<uint32_t>(x << 2 | x >> 4); };
  return wide(c[0]) << 16 | wide(c[1]) << 8 | wide(c[2]);
}

namespace {

std::optional<kit::Canvas> inline_picture_from_png(const std::string& path, std::string* error) {
  os::PngImage png;
  if (!os::read_png_rgb(path, png, error)) {
    *error = "cannot read " + path + ": " + *error;
    return std::nullopt;
  }
  const auto fail = [&](const std::string& why) -> std::optional<kit::Canvas> {
    *error = path + ": " + why;
    return std::nullopt;
  };
  if (png.width % 8 != 0 || png.width > kMaxPieceWidth || png.height > kMaxPieceRows) {
    return fail("the picture is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                "; inline pictures are a multiple of 8 pixels wide, at most 640 x 352");
  }
  kit::Canvas c(png.width, png.height);
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const uint32_t p = png.pixels[static_cast<size_t>(y * png.width + x)] & 0xFFFFFF;
      if (p != kInk && p != kPaper) {
        return fail(at_pixel(x, y) + " is " + hex_colour(p) +
                    "; inline pictures are black (background) and white (text colour) only");
      }
      c.set(x, y, p == kInk ? 1 : 0);
    }
  }
  return c;
}

}  // namespace

bool write_canvas_png(const fs::path& path, const kit::Canvas& c, uint32_t (*colour)(int),
                      std::string* error) {
  std::vector<uint32_t> pixels(static_cast<size_t>(c.width()) * static_cast<size_t>(c.height()));
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      pixels[static_cast<size_t>(y * c.width() + x)] = colour(c.at(x, y));
    }
  }
  return toolfiles::write_output_png(path, c.width(), c.height(), pixels.data(), error);
}

uint32_t inline_colour(int v) {
  return v ? kInk : kPaper;
}

int verb_pieces(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o"}, {}, &error);
  if (!parsed || parsed->positional.empty() || !parsed->has("-o")) {
    return usage_error("pieces", parsed ? "give at least one PNG and -o VX.PIC" : error);
  }
  std::vector<kit::Canvas> pictures;
  for (const std::string& path : parsed->positional) {
    auto c = inline_picture_from_png(path, &error);
    if (!c) {
      return failure("pieces", error);
    }
    pictures.push_back(std::move(*c));
  }
  const std::vector<uint8_t> file = kit::inline_pic(pictures);
  // Offsets are 16-bit, and the reader loads the member whole into one 64 KB block.
  if (file.size() > 0xFFFF) {
    return failure("pieces", "the pictures take " + std::to_string(file.size()) +
                                 " bytes; VX.PIC holds at most 65,535");
  }
  if (!toolfiles::write_output_file(parsed->value("-o"), file, &error)) {
    return failure("pieces", error);
  }
  return 0;
}

int verb_extract_pieces(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o"}, {}, &error);
  if (!parsed || parsed->positional.size() != 1 || !parsed->has("-o")) {
    return usage_error("extract-pieces", parsed ? "give a container or VX.PIC and -o DIR" : error);
  }
  const auto file =
      toolfiles::read_member_or_file(parsed->positional[0], screen::kInlinePicturesMember, &error);
  if (!file) {
    return failure("extract-pieces", error);
  }
  const auto pieces = kit::read_piece_file(*file, kit::kInlinePlanes, &error);
  if (!pieces) {
    return failure("extract-pieces", parsed->positional[0] + ": VX.PIC: " + error);
  }
  const fs::path dir = parsed->value("-o");
  toolfiles::OutputFolder folder(dir);
  if (!folder.open(&error)) {
    return failure("extract-pieces", error);
  }
  // Written beside DIR, moved into it when all are there.
  std::vector<std::string> names;
  for (size_t k = 0; k < pieces->size(); ++k) {
    const std::string name = "piece-" + std::to_string(k) + ".png";
    if (!write_canvas_png(folder.path() / name, kit::piece_canvas((*pieces)[k], kit::kInlinePlanes),
                          inline_colour, &error)) {
      return failure("extract-pieces", folder.as_in_target(error));
    }
    names.push_back(name);
  }
  if (!folder.commit(&error)) {
    return failure("extract-pieces", error);
  }
  for (const std::string& name : names) {
    std::printf("%s\n", (dir / name).c_str());
  }
  return 0;
}

int verb_panel(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o", "--to-png"}, {}, &error);
  if (!parsed || parsed->positional.size() != 1 || parsed->has("-o") == parsed->has("--to-png")) {
    return usage_error("panel", parsed ? "give a drawing and -o MENU.PIC, or a container or "
                                         "MENU.PIC and --to-png OUT.png"
                                       : error);
  }
  const std::string& in = parsed->positional[0];
  if (parsed->has("--to-png")) {
    const auto file = toolfiles::read_member_or_file(in, screen::kPanelMember, &error);
    if (!file) {
      return failure("panel", error);
    }
    const auto drawing = kit::drawing_from_menu_pic(*file, &error);
    if (!drawing) {
      return failure("panel", in + ": MENU.PIC: " + error);
    }
    if (!write_canvas_png(parsed->value("--to-png"), *drawing, panel_colour, &error)) {
      return failure("panel", error);
    }
    return 0;
  }
  os::PngImage png;
  if (!os::read_png_rgb(in, png, &error)) {
    return failure("panel", "cannot read " + in + ": " + error);
  }
  std::map<uint32_t, int> values;
  for (int v = 15; v >= 0; --v) {
    values[panel_colour(v)] = v;
  }
  kit::Canvas drawing(png.width, png.height);
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const uint32_t p = png.pixels[static_cast<size_t>(y * png.width + x)] & 0xFFFFFF;
      const auto it = values.find(p);
      if (it == values.end()) {
        return failure("panel", in + ": " + at_pixel(x, y) + " is " + hex_colour(p) +
                                    ", not one of the 16 colours of the first colour scheme "
                                    "(`vxtool help panel` lists them)");
      }
      drawing.set(x, y, static_cast<uint8_t>(it->second));
    }
  }
  const auto file = kit::menu_pic_from_drawing(drawing, &error);
  if (!file) {
    return failure("panel", in + ": " + error);
  }
  if (!toolfiles::write_output_file(parsed->value("-o"), *file, &error)) {
    return failure("panel", error);
  }
  return 0;
}

}  // namespace vxtool
