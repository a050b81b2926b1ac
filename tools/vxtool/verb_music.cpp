// vxtool music: renders the container's module (or a module file) through the built-in
// driver, offline, and writes what the output port receives as an unsigned 8-bit mono WAV
// at the interrupt rate the timer divisor gives, streamed as it renders.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "music/music.h"
#include "os/regular_file.h"
#include "tools/files/input_file.h"
#include "tools/files/output_file.h"
#include "tools/files/wav_header.h"
#include "tools/rig/module_player.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {
namespace {

int fail(const std::string& message) {
  return failure("music", message);
}

}  // namespace

int verb_music(const Args& args) {
  std::string error;
  const auto parsed =
      parse_args(args, {"--device", "--speed", "--seconds", "--module", "-o"}, {}, &error);
  if (!parsed) {
    return usage_error("music", error);
  }
  if (parsed->positional.size() > 1 || (parsed->positional.empty() && !parsed->has("--module"))) {
    return usage_error("music", "give one container, or --module FILE.stm");
  }
  const std::string container = parsed->positional.empty() ? "" : parsed->positional[0];
  const std::string module_file = parsed->value("--module");
  const std::string out = parsed->value("-o", "music.wav");
  const auto device = parse_number("--device", parsed->value("--device", "1"), 1, 4, &error);
  const auto speed = device
                         ? parse_number("--speed", parsed->value("--speed", "220"), 1, 655, &error)
                         : std::nullopt;
  const auto seconds =
      speed ? parse_number("--seconds", parsed->value("--seconds", "60"), 0, 3600, &error)
            : std::nullopt;
  if (!seconds) {
    return usage_error("music", error);
  }

  std::optional<std::vector<uint8_t>> module;
  if (!module_file.empty()) {
    module = toolfiles::read_input_file(module_file, &error);
    if (!module) {
      return fail(error);
    }
  } else {
    // Only the directory and the module are read, not the whole container.
    os::RegularFile file;
    std::string reason;
    if (!file.open(container, os::kMaxInputFileBytes, &reason) ||
        !rig::read_module_as_loaded(file, module, &reason)) {
      return fail("cannot read " + container + ": " + reason);
    }
    if (!module) {
      return fail(std::string("no member ") + music::kModuleMember + " in " + container);
    }
  }

  rig::ModulePlayer player(*module, static_cast<uint16_t>(*speed * 100),
                           music::kDevicePorts[static_cast<size_t>(*device - 1)]);
  const uint32_t rate = player.driver().interrupt_rate_hz();
  const uint32_t samples = static_cast<uint32_t>(*seconds) * rate;
  // Written as it renders, to an unnamed file that takes its name only when complete; the
  // song repeats for ever, so it plays the whole length. A pad byte follows an odd count, as
  // RIFF chunks are even.
  toolfiles::OutputFile file(out);
  if (!file.open(&error)) {
    return fail(error);
  }
  file.write(toolfiles::wav_header(samples, rate));
  player.play(samples, [&](const uint8_t* data, size_t n) { file.write(data, n); });
  if (samples & 1) {
    const uint8_t pad = 0;
    file.write(&pad, 1);
  }
  if (!file.commit(&error)) {
    return fail(error);
  }
  std::printf("%s: %u samples at %u Hz\n", out.c_str(), samples, rate);
  return 0;
}

}  // namespace vxtool
