// `vxtool page` lays out one page of an article exactly as the reader does (pages 0 to N in
// order through the engine's layout) and prints its next-page entry and links, optionally
// writing the TextLayer as a PNG: an article of a container, or one still in its markup
// file, shown in the fonts of a VX.CHR.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "article/fonts.h"
#include "container/container_writer.h"
#include "screen/screen.h"
#include "shell/page_record.h"
#include "tools/files/container_file.h"
#include "tools/files/input_file.h"
#include "tools/files/output_file.h"
#include "tools/kit/pieces.h"
#include "tools/rig/engine.h"
#include "tools/rig/scratch_folder.h"
#include "tools/vxtool/article_markup.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/failure_text.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {
namespace {

// The member an article file is laid out as, in a container made for the preview.
constexpr char kPreviewMember[] = "PREVIEW.TXT";

// A container of the article markup in `text_path` (converted), the fonts of `fonts` and
// the inline pictures of `pieces` (none when empty): an article seen before it is packed.
std::vector<uint8_t> preview_container(const std::string& text_path, const std::string& fonts,
                                       const std::string& pieces) {
  std::string error;
  const auto markup = toolfiles::read_input_file(text_path, &error);
  const auto font =
      markup ? toolfiles::read_member_or_file(fonts, article::kFontMember, &error) : std::nullopt;
  if (!font) {
    throw std::runtime_error(error);
  }
  std::vector<uint8_t> pictures = kit::inline_pic({});
  if (!pieces.empty()) {
    auto given = toolfiles::read_member_or_file(pieces, screen::kInlinePicturesMember, &error);
    if (!given) {
      throw std::runtime_error(error);
    }
    pictures = std::move(*given);
  }
  return container::build_container(
      {{kPreviewMember, markup_to_article(std::string(markup->begin(), markup->end()), text_path)},
       {article::kFontMember, *font},
       {screen::kInlinePicturesMember, pictures}});
}

// `shown` names the article in a message.
int run_page(const std::vector<uint8_t>& container, const std::string& name,
             const std::string& shown, uint16_t width, uint16_t page, const std::string& out) {
  std::string error;
  const rig::ContainerCopy copy(container);
  rig::Engine engine({.folder = copy.folder()});
  engine.load_resources();
  uint16_t size = 0;
  const uint16_t text = engine.container().load_member(name, &size);
  screen::Screen& screen = engine.screen();
  // The pages up to the one asked for, as the next-page button reaches it; the layer holds
  // the last one laid out.
  shell::PageRecord laid_out;
  shell::record_pages(
      {text, width, 0, nullptr, size},
      [&](const article::PageSource& source, article::LayoutObserver& recorder) {
        screen.clear_text_layer(screen::TextLayer::kSize);
        engine.layout().lay_out_page(source, &recorder);
      },
      [&](const shell::PageRecord& record) {
        laid_out = record;
        return record.page < page;
      });
  if (laid_out.page != page) {
    return failure("", printable(shown) + " has no page " + std::to_string(page));
  }
  std::printf("next %u\nlinks", laid_out.next_page_entry);
  for (size_t k = 0; k < laid_out.lines.size(); ++k) {
    const std::vector<shell::LinkCode>& codes = laid_out.lines[k].link_codes;
    if (!codes.empty() && codes.back().recorded != 0) {
      std::printf(" %zu:%u", k, codes.back().recorded);
    }
  }
  std::printf("\n");
  if (!out.empty()) {
    const auto& layer = screen.text_layer().bytes;
    std::vector<uint32_t> pixels(layer.size() * 8);
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = (layer[i / 8] >> (7 - i % 8)) & 1 ? 0xFFFFFF : 0;
    }
    constexpr int kWidth = screen::TextLayer::kRowBytes * 8;
    constexpr int kHeight = screen::TextLayer::kSize / screen::TextLayer::kRowBytes;
    if (!toolfiles::write_output_png(out, kWidth, kHeight, pixels.data(), &error)) {
      return failure("", error);
    }
  }
  return 0;
}

}  // namespace

int verb_page(const Args& args) {
  std::string error;
  const auto parsed =
      parse_args(args, {"--width", "--page", "-o", "--font", "--pieces"}, {}, &error);
  if (!parsed) {
    return usage_error("page", error);
  }
  // A container and a member, or an article's markup with the fonts to show it in.
  const bool preview = parsed->positional.size() == 1;
  if ((!preview && parsed->positional.size() != 2) || !parsed->has("--width") ||
      !parsed->has("--page") || preview != parsed->has("--font") ||
      (!preview && parsed->has("--pieces"))) {
    return usage_error("page",
                       "give a container and a member name, or a markup file and --font; "
                       "--width and --page");
  }
  const auto width = parse_number("--width", parsed->value("--width"), 38, 80, &error);
  if (!width || (*width != 38 && *width != 80)) {
    return usage_error("page", "--width takes 38 or 80, not '" + parsed->value("--width") + "'");
  }
  const auto page = parse_number("--page", parsed->value("--page"), 0, article::kLastPage, &error);
  if (!page) {
    return usage_error("page", error);
  }
  try {
    if (preview) {
      return run_page(preview_container(parsed->positional[0], parsed->value("--font"),
                                        parsed->value("--pieces")),
                      kPreviewMember, parsed->positional[0], static_cast<uint16_t>(*width),
                      static_cast<uint16_t>(*page), parsed->value("-o"));
    }
    const auto bytes = toolfiles::read_input_file(parsed->positional[0], &error);
    if (!bytes) {
      return failure("page", error);
    }
    return run_page(*bytes, parsed->positional[1], parsed->positional[1],
                    static_cast<uint16_t>(*width), static_cast<uint16_t>(*page),
                    parsed->value("-o"));
  } catch (const MarkupError& e) {
    return failure("", e.what());
  } catch (const std::exception& e) {
    return failure("page", failure_text(parsed->positional[0], e, !preview));
  }
}

}  // namespace vxtool
