// `vxtool page` lays out one page of an article exactly as the reader does (pages 0 to N in
// order through the engine's layout) and prints its next-page entry and links, optionally
// writing the TextLayer as a PNG.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "article/fonts.h"
#include "article/layout.h"
#include "cli.h"
#include "container/container.h"
#include "output_file.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/png.h"
#include "printable.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "shell/messages.h"
#include "shell/reader.h"
#include "verbs.h"

namespace vxtool {
namespace {

namespace fs = std::filesystem;

// The engine's fatal conditions end the verb with the exit routine's message.
class ToolFatal : public container::Fatal {
 public:
  [[noreturn]] void exit_with_message(uint8_t message) override {
    std::string_view text =
        shell::kMessageTable[message < shell::kMessageTable.size() ? message : 0];
    if (!text.empty() && text.back() == '$') {
      text.remove_suffix(1);
    }
    throw std::runtime_error(std::string(text));
  }
};

// A headless machine whose current directory holds the container as "Vx#4.exe": the
// container's own folder when it has that name, else a temporary folder with a link to it.
class ContainerMachine {
 public:
  explicit ContainerMachine(const fs::path& container_path) {
    const fs::path absolute = fs::absolute(container_path);
    std::error_code ec;
    if (!fs::is_regular_file(absolute, ec)) {
      throw std::runtime_error(
          "cannot read " + container_path.string() + ": " +
          (fs::exists(absolute, ec) ? "not a regular file" : "No such file or directory"));
    }
    fs::path folder = absolute.parent_path();
    if (absolute.filename() != container::kContainerFile) {
      std::random_device rd;
      temp_ = fs::temp_directory_path() / ("vxtool-" + std::to_string(rd()) + std::to_string(rd()));
      fs::create_directories(*temp_);
      std::error_code ec;
      fs::create_symlink(absolute, *temp_ / container::kContainerFile, ec);
      if (ec) {
        fs::copy_file(absolute, *temp_ / container::kContainerFile);
      }
      folder = *temp_;
    }
    platform::MachineConfig config;
    config.current_directory = folder;
    machine_ = std::make_unique<platform::Machine>(host_, config);
    // As the reader does first: keep 64 KB for the program, leaving the rest for members.
    machine_->dos().memory().resize(machine_->dos().get_psp(), shell::kProgramParagraphs);
    container_ = std::make_unique<container::Container>(*machine_, fatal_);
  }
  ~ContainerMachine() {
    container_.reset();
    machine_.reset();
    if (temp_) {
      std::error_code ec;
      fs::remove_all(*temp_, ec);
    }
  }
  ContainerMachine(const ContainerMachine&) = delete;
  ContainerMachine& operator=(const ContainerMachine&) = delete;

  platform::Machine& machine() { return *machine_; }
  container::Container& container() { return *container_; }

 private:
  std::optional<fs::path> temp_;
  ToolFatal fatal_;
  platform::HeadlessHost host_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<container::Container> container_;
};

int run_page(const std::string& container_path, const std::string& name, uint16_t width,
             uint16_t page, const std::string& out) {
  ContainerMachine cm(container_path);
  platform::Machine& machine = cm.machine();
  container::Container& c = cm.container();
  screen::ResourceBlocks blocks;
  blocks.inline_pictures = c.load_member("VX.PIC");
  blocks.font = c.load_member("VX.CHR");
  const container::Container::Member member = c.find_member(name);
  c.file_close(member.handle);
  const uint16_t text = c.load_member(name);

  screen::Palette palette(machine);
  screen::Screen screen(machine, palette, blocks,
                        {[] { return false; }, [] { return uint8_t{0}; }});
  article::Fonts fonts(machine, screen, blocks);
  article::PageLayout layout(machine, fonts, screen);
  article::PageTable table{};
  for (uint16_t p = 0; p <= page; ++p) {
    if ((p > 0 && table[p] == 0xFFFF) || p > article::kLastPage) {
      std::fprintf(stderr, "vxtool: %s has no page %u\n", printable(name).c_str(), page);
      return 1;
    }
    screen.clear_text_layer(screen::TextLayer::kSize);
    layout.lay_out_page(
        {text, width, static_cast<uint16_t>(2 * p), &table, static_cast<uint16_t>(member.size)});
  }
  std::printf("next %u\nlinks", table[page + 1u]);
  for (size_t k = 0; k < layout.links().size(); ++k) {
    if (layout.links()[k] != 0) {
      std::printf(" %zu:%u", k, layout.links()[k]);
    }
  }
  std::printf("\n");
  if (!out.empty()) {
    const auto& bytes = screen.text_layer().bytes;
    std::vector<uint32_t> pixels(bytes.size() * 8);
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = (bytes[i / 8] >> (7 - i % 8)) & 1 ? 0xFFFFFF : 0;
    }
    std::string error;
    if (!write_output_png(out, 640, 352, pixels.data(), &error)) {
      std::fprintf(stderr, "vxtool: %s\n", error.c_str());
      return 1;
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
    std::fprintf(stderr, "vxtool page: %s\n", e.what());
    return 1;
  }
}

}  // namespace vxtool
