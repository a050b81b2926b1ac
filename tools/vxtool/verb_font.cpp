// `vxtool font` lays two fonts out as "VX.CHR": bitmap fonts (PSF, BDF) as they are, outline
// faces (TrueType, OpenType) rendered by FreeType at the cell sizes; `vxtool fonts` draws a
// "VX.CHR" as a sheet and writes its two fonts back as BDF files that `vxtool font` turns
// into the same bytes.

#include <cstdio>
#include <string>
#include <vector>

#include "article/fonts.h"
#include "codepage/codepage.h"
#include "os/png.h"
#include "tools/files/container_file.h"
#include "tools/files/input_file.h"
#include "tools/files/output_file.h"
#include "tools/kit/bdf.h"
#include "tools/kit/font_layout.h"
#include "tools/kit/outline_font.h"
#include "tools/kit/psf.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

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

// A font for a `width` x `height` cell: an outline face rendered at that size with the
// characters `code_point` gives the 256 bytes, sized so that the `needed` ones fit, else a
// bitmap font as read_font reads it (pixel_size 0).
std::optional<kit::RenderedFace> font_for_cell(const std::string& path, int width, int height,
                                               char32_t (*code_point)(uint8_t),
                                               bool (*needed)(uint8_t), std::string* error) {
  const auto bytes = toolfiles::read_input_file(path, error);
  if (!bytes) {
    return std::nullopt;
  }
  if (!kit::is_outline_face(*bytes)) {
    auto font = kit::read_font(path, error);
    return font ? std::optional<kit::RenderedFace>({.font = std::move(*font)}) : std::nullopt;
  }
  std::vector<char32_t> wanted;
  std::vector<char32_t> fitting;
  for (int b = 0; b < 256; ++b) {
    if (const char32_t cp = code_point(static_cast<uint8_t>(b)); cp != 0) {
      wanted.push_back(cp);
      if (needed(static_cast<uint8_t>(b))) {
        fitting.push_back(cp);
      }
    }
  }
  auto font = kit::render_outline(*bytes, width, height, wanted, fitting, error);
  if (!font) {
    *error = path + ": " + *error;
  }
  return font;
}

// Below this share of the cell's height, capitals are small to read (a proportional face
// sized by its widest letters comes out so).
constexpr double kSmallCapitals = 0.5;

// What became of an outline face in its cells: the size chosen and the height of its
// capitals, on standard output; needed letters that came out alike, and capitals small for
// the cell, as warnings.
void tell_rendering(const kit::RenderedFace& face, const std::string& name,
                    const std::vector<uint8_t>& file, bool title) {
  if (face.pixel_size == 0) {
    return;  // a bitmap font is taken as drawn
  }
  const int cell = face.font.height;
  const int capitals = kit::ink_height(file, title, 'H');
  std::printf("%s: outline face, %s, rendered at %d px: capitals %d of the cell's %d pixels\n",
              printable(name).c_str(), face.monospaced ? "monospaced" : "proportional",
              face.pixel_size, capitals, cell);
  std::fflush(stdout);  // before the warnings, which go to standard error
  if (capitals < kSmallCapitals * cell) {
    report("font", "warning: " + printable(name) + ": capitals only " + std::to_string(capitals) +
                       " pixels high in the " + std::to_string(cell) + "-pixel cell" +
                       (face.monospaced ? ""
                                        : " (a proportional face is sized by its widest "
                                          "letters)") +
                       "; a monospaced face or a bitmap font fills the cell better");
  }
  std::string alike;
  for (const std::vector<char32_t>& group : kit::same_glyphs(file, title)) {
    std::string text;
    for (const char32_t cp : group) {
      if (!text.empty()) {
        text += " = ";
      }
      codepage::append_utf8(text, cp);
    }
    alike += (alike.empty() ? "" : ", ") + text;
  }
  if (!alike.empty()) {
    report("font", "warning: " + printable(name) +
                       ": letters come out as the same glyph at this size, and the reader "
                       "cannot tell them apart: " +
                       alike);
  }
}

}  // namespace

int verb_font(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o", "--sheet"}, {}, &error);
  if (!parsed || parsed->positional.size() != 2 ||
      (!parsed->has("-o") && !parsed->has("--sheet"))) {
    return usage_error("font", parsed ? "give a text font, a title font and -o VX.CHR (or --sheet "
                                        "SHEET.png)"
                                      : error);
  }
  const std::string& text_path = parsed->positional[0];
  const std::string& title_path = parsed->positional[1];
  const auto text = font_for_cell(text_path, kit::kTextCellWidth, kit::kTextCellHeight,
                                  kit::text_code_point, kit::needed_in_text, &error);
  if (!text) {
    return failure("font", error);
  }
  const auto title = font_for_cell(title_path, kit::kTitleCellWidth, kit::kTitleCellHeight,
                                   kit::title_code_point, kit::needed_in_title, &error);
  if (!title) {
    return failure("font", error);
  }
  const std::string text_name = text_path + " (text font)";
  const std::string title_name = title_path + " (title font)";
  const auto file = kit::build_font_file(text->font, title->font, &error, text_name, title_name);
  if (!file) {
    return failure("font", error);
  }
  tell_rendering(*text, text_name, *file, false);
  tell_rendering(*title, title_name, *file, true);
  if (parsed->has("-o") && !toolfiles::write_output_file(parsed->value("-o"), *file, &error)) {
    return failure("font", error);
  }
  if (parsed->has("--sheet") && !write_sheet(*file, parsed->value("--sheet"), &error)) {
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
    // Both files whole or neither: each complete under a hidden name before either is named.
    toolfiles::OutputFile text_file(parsed->positional[1]);
    toolfiles::OutputFile title_file(parsed->positional[2]);
    for (const auto& [file, bytes] :
         {std::pair{&text_file, &text}, std::pair{&title_file, &title}}) {
      if (!file->open(&error)) {
        return failure("fonts", error);
      }
      file->write(bytes->data(), bytes->size());
    }
    if (!text_file.prepare(&error) || !title_file.prepare(&error) || !text_file.commit(&error) ||
        !title_file.commit(&error)) {
      return failure("fonts", error);
    }
  }
  return 0;
}

}  // namespace vxtool
