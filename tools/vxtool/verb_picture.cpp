// `vxtool lbm`: a PNG of one of the reader's picture sizes into an IFF picture.
// `vxtool picture`: a picture member decoded by the reader's own loader, in a headless
// machine, into emulated display memory; the screen as it stands once the fade-in has
// ended, at the mode's own resolution.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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
bool split_args(const Args& args, size_t positional, std::vector<std::string>& in,
                std::string& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      out = args[++i];
    } else {
      in.push_back(args[i]);
    }
  }
  return in.size() == positional && !out.empty();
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
  if (!split_args(args, 1, in, out)) {
    std::fprintf(stderr, "usage: vxtool lbm IN.png -o OUT.lbm\n");
    return 2;
  }
  platform::PngImage png;
  std::string error;
  if (!platform::read_png_rgb(in[0], png, &error)) {
    std::fprintf(stderr, "vxtool lbm: %s\n", error.c_str());
    return 1;
  }
  // One colour more than the most any size allows tells "too many" apart.
  auto image = lbm::index_pixels(png.width, png.height, png.pixels, 257);
  const size_t colours = image ? image->palette.size() : 258;
  const auto form = lbm::form_for(png.width, png.height, colours, &error);
  if (!image || !form) {
    std::fprintf(stderr, "vxtool lbm: %s: %s\n", in[0].c_str(),
                 image ? error.c_str() : "more than 256 colours");
    return 1;
  }
  const std::vector<uint8_t> bytes = lbm::encode(*image, *form);
  if (!write_output_file(out, bytes, &error)) {
    std::fprintf(stderr, "vxtool lbm: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int verb_picture(const Args& args) {
  std::vector<std::string> in;
  std::string out;
  if (!split_args(args, 2, in, out)) {
    std::fprintf(stderr, "usage: vxtool picture CONTAINER NAME -o OUT.png\n");
    return 2;
  }
  Scratch scratch;
  std::error_code ec;
  std::filesystem::copy_file(in[0], scratch.path() / container::kContainerFile, ec);
  if (ec) {
    std::fprintf(stderr, "vxtool picture: cannot read %s: %s\n", in[0].c_str(),
                 ec.message().c_str());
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
  std::string error;
  if (!write_output_png(out, frame.width, frame.height, frame.pixels, &error)) {
    std::fprintf(stderr, "vxtool picture: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vxtool
