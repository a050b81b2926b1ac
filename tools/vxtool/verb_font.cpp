// `vxtool font` lays two bitmap fonts out as "VX.CHR"; `vxtool fonts` draws a "VX.CHR" as a
// sheet and writes its two fonts back as BDF files that `vxtool font` turns into the same
// bytes.

#include <cstdio>
#include <string>
#include <vector>

#include "article/fonts.h"
#include "bdf.h"
#include "cli.h"
#include "container_file.h"
#include "font_layout.h"
#include "os/png.h"
#include "output_file.h"
#include "psf.h"
#include "verbs.h"

namespace vxtool {
namespace {

// The TextFont grid (16 x 16 cells of 8 x 16) at the left, the TitleFont grid (16 x 32 each)
// at the right, set pixels white on black, the gap grey.
bool write_sheet(const std::vector<uint8_t>& font, const std::string& out, std::string* error) {
  constexpr int kTitleLeft = 128 + 16;
  constexpr int kWidth = kTitleLeft + 256;
  constexpr int kHeight = 512;
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0x404040);
  const auto put = [&](int x, int y, bool set) {
    pixels[static_cast<size_t>(y) * kWidth + x] = set ? 0xFFFFFF : 0;
  };
  const auto byte = [&font](size_t at) -> uint8_t { return at < font.size() ? font[at] : 0; };
  for (int g = 0; g < 256; ++g) {
    const int cx = g % 16;
    const int cy = g / 16;
    for (int r = 0; r < 16; ++r) {
      const uint8_t bits = byte(static_cast<size_t>(16 * g + r));
      for (int b = 0; b < 8; ++b) {
        put(cx * 8 + b, cy * 16 + r, (bits >> (7 - b)) & 1);
      }
    }
    for (int r = 0; r < 32; ++r) {
      for (int half = 0; half < 2; ++half) {
        const uint8_t bits = byte(static_cast<size_t>(4096 + 64 * g + 2 * r + half));
        for (int b = 0; b < 8; ++b) {
          put(kTitleLeft + cx * 16 + half * 8 + b, cy * 32 + r, (bits >> (7 - b)) & 1);
        }
      }
    }
  }
  return toolfiles::write_output_png(out, kWidth, kHeight, pixels.data(), error);
}

}  // namespace

int verb_font(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o"}, {}, &error);
  if (!parsed || parsed->positional.size() != 2 || !parsed->has("-o")) {
    return usage_error("font", parsed ? "give a text font, a title font and -o VX.CHR" : error);
  }
  const std::string& text_path = parsed->positional[0];
  const std::string& title_path = parsed->positional[1];
  const auto text = kit::read_font(text_path, &error);
  if (!text) {
    return failure("font", error);
  }
  const auto title = kit::read_font(title_path, &error);
  if (!title) {
    return failure("font", error);
  }
  const auto file = kit::build_font_file(*text, *title, &error, text_path + " (text font)",
                                         title_path + " (title font)");
  if (!file) {
    return failure("font", error);
  }
  if (!toolfiles::write_output_file(parsed->value("-o"), *file, &error)) {
    return failure("font", error);
  }
  return 0;
}

int verb_fonts(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o"}, {"--bdf"}, &error);
  if (!parsed) {
    return usage_error("fonts", error);
  }
  const bool bdf = parsed->flags.count("--bdf") != 0;
  if (parsed->positional.size() != (bdf ? 3u : 1u) || (!bdf && !parsed->has("-o"))) {
    return usage_error("fonts", "give a container or VX.CHR, and -o SHEET.png or --bdf TEXT TITLE");
  }
  const auto font =
      toolfiles::read_member_or_file(parsed->positional[0], article::kFontMember, &error);
  if (!font) {
    return failure("fonts", error);
  }
  if (font->size() != kit::kFontFileBytes) {
    return failure("fonts", parsed->positional[0] + ": VX.CHR has " + std::to_string(font->size()) +
                                " bytes, not " + std::to_string(kit::kFontFileBytes));
  }
  if (parsed->has("-o") && !write_sheet(*font, parsed->value("-o"), &error)) {
    return failure("fonts", error);
  }
  if (bdf) {
    const kit::SplitFonts split = kit::split_font_member(*font);
    const std::string text =
        kit::write_bdf(split.text, split.text_code_points, "vellaxo-text-8x16");
    const std::string title =
        kit::write_bdf(split.title, split.title_code_points, "vellaxo-title-16x32");
    for (const auto& [path, bytes] :
         {std::pair{parsed->positional[1], &text}, std::pair{parsed->positional[2], &title}}) {
      if (!toolfiles::write_output_file(
              path, std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()),
              &error)) {
        return failure("fonts", error);
      }
    }
  }
  return 0;
}

}  // namespace vxtool
