// `vxtool page` lays out one page of an article exactly as the reader does (pages 0 to N in
// order through the engine's layout) and prints its next-page entry and links, optionally
// writing the TextLayer as a PNG; `vxtool fonts` draws both fonts of "VX.CHR" as a sheet.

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
#include "container/container.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/png.h"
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
    if (!fs::is_regular_file(absolute)) {
      throw std::runtime_error("cannot open " + container_path.string());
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

bool parse_number(const std::string& s, long max, long& out) {
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && *end == '\0' && out >= 0 && out <= max;
}

int page_usage() {
  std::fprintf(stderr, "usage: vxtool page CONTAINER NAME --width 38|80 --page N [-o OUT.png]\n");
  return 2;
}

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
    if ((p > 0 && table[p] == article::kNoNextPage) || p > article::kLastPage) {
      std::fprintf(stderr, "vxtool: %s has no page %u\n", name.c_str(), page);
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
    if (!platform::write_png_rgb(out, 640, 352, pixels.data(), &error)) {
      std::fprintf(stderr, "vxtool: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

int run_fonts(const std::string& container_path, const std::string& out) {
  ContainerMachine cm(container_path);
  const uint16_t font = cm.container().load_member("VX.CHR");
  const platform::RealMemory& memory = cm.machine().memory();
  // TextFont grid (16 x 16 cells of 8 x 16) at the left, TitleFont grid (16 x 32 each) right.
  constexpr int kTitleLeft = 128 + 16;
  constexpr int kWidth = kTitleLeft + 256;
  constexpr int kHeight = 512;
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0x404040);
  const auto put = [&](int x, int y, bool set) {
    pixels[static_cast<size_t>(y) * kWidth + x] = set ? 0xFFFFFF : 0;
  };
  for (int g = 0; g < 256; ++g) {
    const int cx = g % 16;
    const int cy = g / 16;
    for (int r = 0; r < 16; ++r) {
      const uint8_t bits = memory.read8(font, static_cast<uint16_t>(16 * g + r));
      for (int b = 0; b < 8; ++b) {
        put(cx * 8 + b, cy * 16 + r, (bits >> (7 - b)) & 1);
      }
    }
    for (int r = 0; r < 32; ++r) {
      for (int half = 0; half < 2; ++half) {
        const uint8_t bits =
            memory.read8(font, static_cast<uint16_t>(4096 + 64 * g + 2 * r + half));
        for (int b = 0; b < 8; ++b) {
          put(kTitleLeft + cx * 16 + half * 8 + b, cy * 32 + r, (bits >> (7 - b)) & 1);
        }
      }
    }
  }
  std::string error;
  if (!platform::write_png_rgb(out, kWidth, kHeight, pixels.data(), &error)) {
    std::fprintf(stderr, "vxtool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int verb_page(const Args& args) {
  std::vector<std::string> positional;
  long width = -1;
  long page = -1;
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--width" || a == "--page" || a == "-o") && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (a == "--width" && !(parse_number(v, 80, width) && (width == 38 || width == 80))) {
        return page_usage();
      }
      if (a == "--page" && !parse_number(v, 65535, page)) {
        return page_usage();
      }
      if (a == "-o") {
        out = v;
      }
    } else if (!a.empty() && a[0] == '-') {
      return page_usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2 || width < 0 || page < 0) {
    return page_usage();
  }
  try {
    return run_page(positional[0], positional[1], static_cast<uint16_t>(width),
                    static_cast<uint16_t>(page), out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxtool: %s\n", e.what());
    return 1;
  }
}

int verb_fonts(const Args& args) {
  if (args.size() != 3 || args[1] != "-o") {
    std::fprintf(stderr, "usage: vxtool fonts CONTAINER -o OUT.png\n");
    return 2;
  }
  try {
    return run_fonts(args[0], args[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxtool: %s\n", e.what());
    return 1;
  }
}

}  // namespace vxtool
