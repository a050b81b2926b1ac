// `vxtool lbm`: a PNG of one of the reader's picture sizes into an IFF picture.
// `vxtool picture`: a picture member decoded by the reader's own loader, in a headless
// machine, into emulated display memory; the screen as it stands once the fade-in has
// ended, at the mode's own resolution.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>

#include "cli.h"
#include "container/container.h"
#include "container/member_stream.h"
#include "lbm_encoder.h"
#include "output_file.h"
#include "picture/picture_loader.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/png.h"
#include "screen/palette.h"
#include "shell/messages.h"
#include "verbs.h"

namespace vxtool {
namespace {

// "IN -o OUT" and "A B -o OUT": the positional arguments and the output.
bool split_args(std::string_view verb, const Args& args, size_t positional,
                std::vector<std::string>& in, std::string& out, std::string* error) {
  const auto parsed = parse_args(args, {"-o"}, {}, error);
  if (!parsed) {
    return false;
  }
  in = parsed->positional;
  out = parsed->value("-o");
  if (in.size() != positional || out.empty()) {
    *error = std::string("expected: ") + verb_usage(verb);
    return false;
  }
  return true;
}

size_t count_colours(const std::vector<uint32_t>& pixels) {
  std::unordered_set<uint32_t> colours;
  for (uint32_t p : pixels) {
    colours.insert(p & 0xFFFFFF);
  }
  return colours.size();
}

// The reader's exit routine as the tool needs it: the message text, then out.
struct ToolExit {
  uint8_t message;
};
class ToolFatal : public container::Fatal {
 public:
  [[noreturn]] void exit_with_message(uint8_t message) override { throw ToolExit{message}; }
};

std::string message_text(uint8_t message) {
  const std::string_view m =
      shell::kMessageTable[message < shell::kMessageTable.size() ? message : 0];
  return std::string(m.substr(0, m.find('$')));
}

// A folder of its own in which the container is "Vx#4.exe", removed on leaving.
class Scratch {
 public:
  Scratch() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("vxtool-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

int verb_lbm(const Args& args) {
  std::vector<std::string> in;
  std::string out;
  std::string error;
  if (!split_args("lbm", args, 1, in, out, &error)) {
    return usage_error("lbm", error);
  }
  platform::PngImage png;
  if (!platform::read_png_rgb(in[0], png, &error)) {
    return failure("lbm", "cannot read " + in[0] + ": " + error);
  }
  // The size first: it decides how many colours the picture may have.
  if (!lbm::form_for(png.width, png.height, 0, &error)) {
    return failure("lbm", in[0] + ": " + error);
  }
  const auto image = lbm::index_pixels(png.width, png.height, png.pixels, 256);
  const auto form = lbm::form_for(
      png.width, png.height, image ? image->palette.size() : count_colours(png.pixels), &error);
  if (!image || !form) {
    return failure("lbm", in[0] + ": " + error +
                              "; reduce its colours first (in a paint program, or e.g. `convert "
                              "IN.png -dither None -colors 16 OUT.png`)");
  }
  if (!write_output(out, lbm::encode(*image, *form), &error)) {
    return failure("lbm", error);
  }
  return 0;
}

int verb_picture(const Args& args) {
  std::vector<std::string> in;
  std::string out;
  std::string error;
  if (!split_args("picture", args, 2, in, out, &error)) {
    return usage_error("picture", error);
  }
  Scratch scratch;
  const auto container_bytes = read_input_file(in[0], &error);
  if (!container_bytes ||
      !write_output(scratch.path() / container::kContainerFile, *container_bytes, &error)) {
    std::fprintf(stderr, "vxtool picture: %s\n", error.c_str());
    return 1;
  }
  platform::HeadlessHost host;
  platform::MachineConfig config;
  config.current_directory = scratch.path();
  platform::Machine machine(host, config);
  ToolFatal fatal;
  container::Container container(machine, fatal);
  container::MemberStream stream(machine, container, fatal);
  screen::Palette palette(machine);
  picture::PictureLoader loader(machine, stream, palette, fatal);
  try {
    loader.load(in[1]);
  } catch (const ToolExit& e) {
    std::fprintf(stderr, "%s\n", message_text(e.message).c_str());
    return 1;
  }
  platform::VgaRenderer renderer;
  const platform::Frame frame = renderer.render(machine.vga());
  if (!write_output_png(out, frame.width, frame.height, frame.pixels, &error)) {
    std::fprintf(stderr, "vxtool picture: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vxtool
