// vxtool music: renders the container's module (or a module file) through the built-in
// driver, offline, and writes what the output port receives as an unsigned 8-bit mono WAV
// at the interrupt rate the timer divisor gives, streamed as it renders.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "container/directory_reader.h"
#include "driver_run.h"
#include "music/driver/driver.h"
#include "music/music.h"
#include "output_file.h"
#include "tool_files.h"
#include "verbs.h"

namespace vxtool {
namespace {

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    v |= static_cast<uint32_t>(at + i < b.size() ? b[at + i] : 0) << (8 * i);
  }
  return v;
}

// The module as the reader loads it from a container file: four reads of FFF0h bytes from
// the member's first byte, which run on past the member's end into whatever the container
// holds behind it (a loop past a sample's end plays those bytes). The directory lies
// behind the MZ load image (name, NUL, size, offset per member; a NUL ends it).
std::optional<std::vector<uint8_t>> module_as_loaded(const std::vector<uint8_t>& file,
                                                     const std::string& name) {
  const container::Directory directory = container::read_directory(file);
  const container::DirectoryEntry* entry = directory.find(name);
  if (entry == nullptr || entry->offset > file.size()) {
    return std::nullopt;
  }
  const uint32_t last = le(file, 2, 2);
  const uint32_t pages = file[4];
  size_t at = last == 0 ? (pages * 512) & 0xFFFF : ((pages - 1) * 512 + last) & 0xFFFF;
  while (at < file.size() && file[at] != 0) {
    std::string member;
    while (at < file.size() && file[at] != 0) {
      member.push_back(static_cast<char>(file[at++]));
    }
    ++at;
    const uint32_t offset = le(file, at + 4, 4);
    at += 8;
    if (member == name) {
      if (offset >= file.size()) {
        return std::vector<uint8_t>();  // the reads find nothing; the block keeps zeros
      }
      const size_t end = std::min<size_t>(
          file.size(), static_cast<size_t>(offset) + music::driver::kMaxModuleBytes);
      return std::vector<uint8_t>(file.begin() + offset, file.begin() + static_cast<long>(end));
    }
  }
  return std::nullopt;
}

void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
}

// The WAV header for `samples` unsigned 8-bit mono samples. The count is known before the
// first sample is rendered, so the header goes first and the samples stream behind it.
std::vector<uint8_t> wav_header(uint32_t samples, uint32_t rate_hz) {
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(out, 36 + samples + (samples & 1), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, 1, 2);  // mono
  put(out, rate_hz, 4);
  put(out, rate_hz, 4);
  put(out, 1, 2);
  put(out, 8, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(out, samples, 4);
  return out;
}

// Renders `samples` samples into `sink` a block at a time, so that memory stays the same
// whatever the length; a pad byte follows an odd count, as RIFF chunks are even.
template <typename Sink>
void render_samples(music::driver::Driver& driver, uint32_t samples, Sink&& sink) {
  std::vector<uint8_t> block(64 * 1024);
  for (uint32_t left = samples; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(block.size()));
    driver.render(block.data(), n);
    sink(block.data(), n);
    left -= n;
  }
  if (samples & 1) {
    const uint8_t pad = 0;
    sink(&pad, 1);
  }
}

int fail(const std::string& message) {
  std::fprintf(stderr, "vxtool music: %s\n", message.c_str());
  return 1;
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
    module = read_input_file(module_file, &error);
    if (!module) {
      return fail(error);
    }
  } else {
    const auto file = read_input_file(container, &error);
    if (!file) {
      return fail(error);
    }
    module = module_as_loaded(*file, music::kModuleMember);
    if (!module) {
      return fail(std::string("no member ") + music::kModuleMember + " in " + container);
    }
  }

  import::DriverRun run(*module, static_cast<uint16_t>(*speed * 100),
                        music::kDevicePorts[static_cast<size_t>(*device - 1)]);
  music::driver::Driver& driver = run.driver();
  driver.start_playback();
  const uint32_t rate = driver.interrupt_rate_hz();
  const uint32_t samples = static_cast<uint32_t>(*seconds) * rate;
  // Written as it renders, to an unnamed file that takes its name only when complete.
  OutputFile file(out);
  if (!file.open(&error)) {
    return fail(error);
  }
  file.write(wav_header(samples, rate));
  render_samples(driver, samples, [&](const uint8_t* data, size_t n) { file.write(data, n); });
  driver.stop_playback();
  if (!file.commit(&error)) {
    return fail(error);
  }
  std::printf("%s: %u samples at %u Hz\n", out.c_str(), samples, rate);
  return 0;
}

}  // namespace vxtool
