// `vxtool page` lays out one page of an article exactly as the reader does (pages 0 to N in
// order through the engine's layout) and prints its next-page entry and links, optionally
// writing the TextLayer as a PNG.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/page_record.h"
#include "tools/files/output_file.h"
#include "tools/rig/engine.h"
#include "tools/rig/scratch_folder.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {
namespace {

int run_page(const std::string& container_path, const std::string& name, uint16_t width,
             uint16_t page, const std::string& out) {
  std::string error;
  const auto bytes = toolfiles::read_input_file(container_path, &error);
  if (!bytes) {
    throw std::runtime_error(error);
  }
  const rig::ContainerCopy copy(*bytes);
  rig::Engine engine({.folder = copy.folder()});
  engine.load_resources();
  uint16_t size = 0;
  const uint16_t text = engine.container().load_member(name, &size);
  screen::Screen& screen = engine.screen();
  // The pages up to the one asked for, as the next-page button reaches it; the layer holds
  // the last one laid out.
  shell::PageRecord shown;
  shell::record_pages(
      engine.machine().memory(), {text, width, 0, nullptr, size},
      [&](const article::PageSource& source, article::LayoutObserver& recorder) {
        screen.clear_text_layer(screen::TextLayer::kSize);
        engine.layout().lay_out_page(source, &recorder);
      },
      [&](const shell::PageRecord& record) {
        shown = record;
        return record.page < page;
      });
  if (shown.page != page) {
    return failure("", printable(name) + " has no page " + std::to_string(page));
  }
  std::printf("next %u\nlinks", shown.next_page_entry);
  for (size_t k = 0; k < shown.lines.size(); ++k) {
    const std::vector<shell::LinkCode>& codes = shown.lines[k].link_codes;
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
  const auto parsed = parse_args(args, {"--width", "--page", "-o"}, {}, &error);
  if (!parsed) {
    return usage_error("page", error);
  }
  if (parsed->positional.size() != 2 || !parsed->has("--width") || !parsed->has("--page")) {
    return usage_error("page", "give a container, a member name, --width and --page");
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
    return run_page(parsed->positional[0], parsed->positional[1], static_cast<uint16_t>(*width),
                    static_cast<uint16_t>(*page), parsed->value("-o"));
  } catch (const std::exception& e) {
    return failure("page", e.what());
  }
}

}  // namespace vxtool
