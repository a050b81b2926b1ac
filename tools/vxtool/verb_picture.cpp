// `vxtool lbm`: a PNG of one of the reader's picture sizes into an IFF picture.
// `vxtool picture`: a picture member decoded by the reader's own loader, in a headless
// machine, into emulated display memory; the screen as it stands once the fade-in has
// ended, at the mode's own resolution.

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "cli.h"
#include "engine.h"
#include "lbm_encoder.h"
#include "os/png.h"
#include "output_file.h"
#include "platform/vga/render.h"
#include "scratch_folder.h"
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

}  // namespace

int verb_lbm(const Args& args) {
  std::vector<std::string> in;
  std::string out;
  std::string error;
  if (!split_args("lbm", args, 1, in, out, &error)) {
    return usage_error("lbm", error);
  }
  os::PngImage png;
  if (!os::read_png_rgb(in[0], png, &error)) {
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
  if (!toolfiles::write_output_file(out, lbm::encode(*image, *form), &error)) {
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
  const auto container = toolfiles::read_input_file(in[0], &error);
  if (!container) {
    return failure("picture", error);
  }
  const rig::ContainerCopy copy(*container);
  rig::Engine engine({.folder = copy.folder()});
  try {
    engine.pictures().load(in[1]);
  } catch (const rig::EngineError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  platform::VgaRenderer renderer;
  const platform::Frame frame = renderer.render(engine.machine().vga());
  if (!toolfiles::write_output_png(out, frame.width, frame.height, frame.pixels, &error)) {
    return failure("picture", error);
  }
  return 0;
}

}  // namespace vxtool
