// `vxtool lbm IN -o OUT.LBM [--mode 320x200|640x350|640x480] [--crop] [--dither]
// [--palette FILE]`: any picture into an IFF picture. A PNG that already has a mode's size
// and few enough colours is written exactly as it is (unless --mode names another mode or
// --palette is given); any other picture is scaled to the mode (default: the mode of its
// own size, else 320x200), its
// aspect kept as the mode shows on a 4:3 screen, letterboxed or cropped, and its colours
// reduced to the mode's or to the palette's.
// `vxtool picture`: a picture member decoded by the reader's own loader, in a headless
// machine, into emulated display memory; the screen as it stands once the fade-in has
// ended, at the mode's own resolution.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "container/container_writer.h"
#include "os/png.h"
#include "platform/vga/render.h"
#include "tools/files/output_file.h"
#include "tools/lbm/lbm_encoder.h"
#include "tools/lbm/picture_fit.h"
#include "tools/rig/engine.h"
#include "tools/rig/scratch_folder.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/failure_text.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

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

// The PNG as it is, when it has a mode's size and colours; nothing otherwise.
std::optional<std::pair<lbm::IndexedImage, lbm::Form>> exact(const std::string& path,
                                                             const std::optional<lbm::Mode>& mode) {
  os::PngImage png;
  std::string error;
  if (!os::read_png_rgb(path, png, &error) ||
      (mode && (png.width != mode->width || png.height != mode->height))) {
    return std::nullopt;
  }
  const auto image = lbm::index_pixels(png.width, png.height, png.pixels, 256);
  if (!image) {
    return std::nullopt;
  }
  const auto form = lbm::form_for(png.width, png.height, image->palette.size(), &error);
  if (!form) {
    return std::nullopt;
  }
  return std::pair{*image, *form};
}

}  // namespace

int verb_lbm(const Args& args) {
  constexpr const char* kVerb = "lbm";
  std::string error;
  const auto parsed = parse_args(args, {"-o", "--mode", "--palette", "--scale", "--background"},
                                 {"--crop", "--dither"}, &error);
  if (!parsed || parsed->positional.size() != 1 || parsed->value("-o").empty()) {
    return usage_error(kVerb, parsed ? std::string("expected: ") + verb_usage(kVerb) : error);
  }
  const std::string& in = parsed->positional[0];
  const std::string out = parsed->value("-o");
  std::optional<lbm::Mode> mode;
  if (parsed->has("--mode")) {
    mode = lbm::mode_named(parsed->value("--mode"));
    if (!mode) {
      return usage_error(kVerb, "--mode takes 320x200, 640x350 or 640x480");
    }
  }
  const std::string scale = parsed->value("--scale", "smooth");
  if (scale != "smooth" && scale != "nearest") {
    return usage_error(kVerb, "--scale takes smooth or nearest, not '" + scale + "'");
  }
  const lbm::Scaling scaling = scale == "nearest" ? lbm::Scaling::kNearest : lbm::Scaling::kSmooth;
  uint32_t background = 0;
  if (parsed->has("--background")) {
    const std::string colour = parsed->value("--background");
    const auto one =
        lbm::parse_palette(std::vector<uint8_t>(colour.begin(), colour.end()), 1, &error);
    if (!one || colour.find('\n') != std::string::npos) {
      return usage_error(kVerb, "--background takes one colour, #RRGGBB or \"R G B\", not '" +
                                    printable(colour) + "'");
    }
    const lbm::Rgb c = one->front();
    background = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
  }
  lbm::Reduction how;
  how.dither = parsed->flags.count("--dither") != 0;
  if (parsed->has("--palette")) {
    const auto text = toolfiles::read_input_file(parsed->value("--palette"), &error);
    const auto palette =
        text ? lbm::parse_palette(*text, mode ? mode->colours : 256, &error) : std::nullopt;
    if (!palette) {
      return failure(kVerb, printable(parsed->value("--palette")) + ": " + printable(error));
    }
    how.palette = *palette;
  }
  // A picture of a mode's size is taken as it is unless its transparency is to be laid over
  // a background of the maker's.
  if (how.palette.empty() && !parsed->has("--background")) {
    if (const auto fits = exact(in, mode)) {
      if (!toolfiles::write_output_file(out, lbm::encode(fits->first, fits->second), &error)) {
        return failure(kVerb, printable(error));
      }
      std::printf("%s: %d x %d, %zu colours, as it is\n", printable(out).c_str(), fits->first.width,
                  fits->first.height, fits->first.palette.size());
      return 0;
    }
  }
  const auto bytes = toolfiles::read_input_file(in, &error);
  if (!bytes) {
    return failure(kVerb, printable(error));
  }
  const auto decoded = lbm::decode_picture(*bytes, &error);
  if (!decoded) {
    return failure(kVerb, printable(in) + ": " + error);
  }
  const std::optional<lbm::RgbPicture> picture = lbm::over_background(*decoded, background);
  // Without --mode: the mode of the picture's own size, else 320x200 (the most colours).
  lbm::Mode chosen = lbm::kModes[0];
  for (const lbm::Mode& m : lbm::kModes) {
    if (m.width == picture->width && m.height == picture->height) {
      chosen = m;
    }
  }
  chosen = mode.value_or(chosen);
  if (how.palette.size() > chosen.colours) {
    return failure(kVerb, printable(parsed->value("--palette")) + ": " +
                              std::to_string(how.palette.size()) + " colours; " +
                              parsed->value("--mode", "320x200") + " shows " +
                              std::to_string(chosen.colours));
  }
  const lbm::Fit fit = parsed->flags.count("--crop") != 0 ? lbm::Fit::kCrop : lbm::Fit::kLetterbox;
  const lbm::RgbPicture scaled = lbm::scale_to_mode(*picture, chosen, fit, scaling, background);
  const auto image = lbm::reduce_colours(scaled, chosen, how, &error);
  if (!image) {
    return failure(kVerb, printable(in) + ": " + error);
  }
  const auto form = lbm::form_for(image->width, image->height, image->palette.size(), &error);
  if (!form) {
    return failure(kVerb, printable(in) + ": " + error);
  }
  if (!toolfiles::write_output_file(out, lbm::encode(*image, *form), &error)) {
    return failure(kVerb, printable(error));
  }
  std::string how_scaled = fit == lbm::Fit::kCrop ? "cropped" : "letterboxed";
  if (scaling == lbm::Scaling::kNearest) {
    const lbm::WholeFactor f = lbm::whole_factor(picture->width, picture->height, chosen, fit);
    how_scaled += ", nearest pixel, " + std::string(f.shrink ? "1/" : "x") + std::to_string(f.k);
  }
  // Transparency is said, so that a black that the maker did not draw is no surprise.
  if (std::any_of(decoded->pixels.begin(), decoded->pixels.end(),
                  [](uint32_t px) { return px >> 24 != 0xFF; })) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%06X", background);
    how_scaled += std::string(", transparency over ") + colour;
  }
  std::printf("%s: %d x %d pixels scaled to %d x %d (%s), %zu colours%s\n", printable(out).c_str(),
              picture->width, picture->height, chosen.width, chosen.height, how_scaled.c_str(),
              image->palette.size(),
              how.palette.empty() ? (how.dither ? ", dithered" : "")
                                  : (how.dither ? " of the palette, dithered" : " of the palette"));
  return 0;
}

int verb_picture(const Args& args) {
  std::vector<std::string> in;
  std::string out;
  std::string error;
  // A container and a member, or a picture file (an IFF picture, as `lbm` writes it) seen
  // before it is packed.
  const bool one_file = args.size() == 3;
  if (!split_args("picture", args, one_file ? 1 : 2, in, out, &error)) {
    return usage_error("picture", error);
  }
  const auto bytes = toolfiles::read_input_file(in[0], &error);
  if (!bytes) {
    return failure("picture", error);
  }
  constexpr char kPreviewMember[] = "PREVIEW.LBM";
  const rig::ContainerCopy copy(one_file ? container::build_container({{kPreviewMember, *bytes}})
                                         : *bytes);
  rig::Engine engine({.folder = copy.folder()});
  try {
    engine.pictures().load(one_file ? kPreviewMember : in[1]);
  } catch (const rig::EngineError& e) {
    return failure("picture", failure_text(in[0], e));
  }
  platform::VgaRenderer renderer;
  const platform::Frame frame = renderer.render(engine.machine().vga());
  if (!toolfiles::write_output_png(out, frame.width, frame.height, frame.pixels, &error)) {
    return failure("picture", error);
  }
  return 0;
}

}  // namespace vxtool
