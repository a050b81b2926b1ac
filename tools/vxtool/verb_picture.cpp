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

}  // namespace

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
    return failure("picture", failure_text(in[0], e, !one_file));
  }
  platform::VgaRenderer renderer;
  const platform::Frame frame = renderer.render(engine.machine().vga());
  if (!toolfiles::write_output_png(out, frame.width, frame.height, frame.pixels, &error)) {
    return failure("picture", error);
  }
  return 0;
}

}  // namespace vxtool
