// Rendering speed of the music driver against libxmp and libopenmpt, in interleaved rounds:
//   - in this process, on two modules (the demo song and a busy one made for this
//     benchmark), each renderer given the same bytes from memory, at the driver's rate for
//     speed 220 (22,096 Hz), 8-bit mono without interpolation; the driver both as a block
//     renderer (a part: what `vxtool music` runs) and on the path the reader plays it (the
//     emulated timer interrupt once per sample, on the machine's audio pull);
//   - as whole processes rendering the demo module file to a WAV file: `vxtool music`,
//     `openmpt123` and xmp_render (our small renderer on libxmp);
//   - the peak memory of `vxtool music` for 60, 600 and 3,600 seconds.
// Prints its figures and "VXBENCH|" lines for bench/run-all's table.

#include <unistd.h>
#include <xmp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bench/busy_module.h"
#include "bench/child_process.h"
#include "bench/rounds.h"
#include "issue/music/compose.h"
#include "tools/rig/module_player.h"
#include "tools/rig/scratch_folder.h"

namespace {

constexpr uint16_t kSpeedRate = 22000;  // speed 220: the timer divisor gives 22,096 Hz
constexpr size_t kChunk = 22096;        // samples per call, about a second
constexpr int kRounds = 9;
constexpr int kProcessRounds = 7;
constexpr long kProcessSeconds = 600;
constexpr double kTurnSeconds = 0.15;

struct Module {
  const char* name;
  std::vector<uint8_t> bytes;
};

class XmpRig {
 public:
  XmpRig(const std::vector<uint8_t>& m, int rate) : ctx_(xmp_create_context()), module_(m) {
    ok_ = xmp_load_module_from_memory(ctx_, module_.data(), static_cast<long>(module_.size())) == 0;
    if (ok_) {
      xmp_start_player(ctx_, rate, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED | XMP_FORMAT_MONO);
      xmp_set_player(ctx_, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    }
  }
  ~XmpRig() {
    if (ok_) {
      xmp_end_player(ctx_);
      xmp_release_module(ctx_);
    }
    xmp_free_context(ctx_);
  }
  XmpRig(const XmpRig&) = delete;
  XmpRig& operator=(const XmpRig&) = delete;
  bool ok() const { return ok_; }
  void render(uint8_t* out, size_t n) { xmp_play_buffer(ctx_, out, static_cast<int>(n), 0); }

 private:
  xmp_context ctx_;
  std::vector<uint8_t> module_;
  bool ok_ = false;
};

struct OpenmptRig {
  OpenmptRig(const std::vector<uint8_t>& m, int rate) : module(m), rate(rate) {
    module.set_repeat_count(-1);
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
  }
  void render(uint8_t* out, size_t n) {
    wide.resize(n);
    module.read(rate, n, wide.data());
    for (size_t i = 0; i < n; ++i) {
      out[i] = static_cast<uint8_t>((wide[i] >> 8) + 128);  // to unsigned 8-bit
    }
  }
  openmpt::module module;
  int rate;
  std::vector<int16_t> wide;
};

void row(const std::string& measure, double ours, double anchor, const bench::Rounds& rounds,
         const bench::Spread& ratio, const char* goal) {
  std::printf("VXBENCH|%s|%.1f|%.1f|%s|%s|%s\n", measure.c_str(), ours, anchor,
              bench::Rounds::ratio_text(ratio).c_str(), goal, rounds.basis(ratio).c_str());
}

void in_process(const Module& m) {
  rig::ModulePlayer driver(m.bytes, kSpeedRate);
  const int rate = static_cast<int>(driver.driver().interrupt_rate_hz());
  XmpRig xmp(m.bytes, rate);
  OpenmptRig mpt(m.bytes, rate);
  if (!xmp.ok()) {
    std::printf("%s module: libxmp cannot load it\n", m.name);
    return;
  }
  std::vector<uint8_t> out(kChunk);
  const double units = kChunk / 1e6;  // Msamples
  bench::Rounds rounds(std::string("music, ") + m.name + " module, in process", kRounds);
  const size_t ours = rounds.add_in_thread(
      "driver", [&] { driver.driver().render(out.data(), out.size()); }, units, kTurnSeconds);
  // The reader's path: the audio device pulls samples, each one running the timer
  // interrupt, which runs the mixer and sends the sample to the converter port.
  rig::ModulePlayer playing(m.bytes, kSpeedRate);
  playing.driver().start_playback();
  const size_t reader = rounds.add_in_thread(
      "timer interrupt per sample",
      [&] {
        const std::vector<uint8_t> heard = playing.host().pull_audio(kChunk);
        out[0] = heard[0];
      },
      units, kTurnSeconds);
  const size_t lx = rounds.add_in_thread(
      "libxmp", [&] { xmp.render(out.data(), out.size()); }, units, kTurnSeconds);
  const size_t lm = rounds.add_in_thread(
      "libopenmpt", [&] { mpt.render(out.data(), out.size()); }, units, kTurnSeconds);
  rounds.run();
  const std::string what =
      std::string("music, a part (in process): ") + m.name + " module, the driver's block path vs ";
  row(what + "libxmp, Msamples per CPU second", rounds.rate(ours), rounds.rate(lx), rounds,
      rounds.ratio(ours, lx), ">= 3x");
  row(what + "libopenmpt, Msamples per CPU second", rounds.rate(ours), rounds.rate(lm), rounds,
      rounds.ratio(ours, lm), ">= 6x");
  const std::string path = std::string("music, a part (in process): ") + m.name +
                           " module, the reader's path (timer interrupt per sample) vs ";
  row(path + "libxmp, Msamples per CPU second", rounds.rate(reader), rounds.rate(lx), rounds,
      rounds.ratio(reader, lx), "");
  row(path + "libopenmpt, Msamples per CPU second", rounds.rate(reader), rounds.rate(lm), rounds,
      rounds.ratio(reader, lm), "");
}

void whole_processes(const Module& m, const std::filesystem::path& dir) {
  const std::string module = (dir / "module.stm").string();
  std::ofstream(module, std::ios::binary)
      .write(reinterpret_cast<const char*>(m.bytes.data()),
             static_cast<std::streamsize>(m.bytes.size()));
  const std::string rate = "22096";
  const std::string seconds = std::to_string(kProcessSeconds);
  const double units = static_cast<double>(kProcessSeconds) * 22096 / 1e6;
  const auto wav = [&](const char* who) { return (dir / (std::string(who) + ".wav")).string(); };
  const std::vector<std::string> ours = {VX_VXTOOL, "music",     "--module", module, "--speed",
                                         "220",     "--seconds", seconds,    "-o",   wav("vxtool")};
  const std::vector<std::string> xmp = {VX_XMP_RENDER, module, rate, seconds, wav("xmp")};
  const std::vector<std::string> mpt = {"/usr/bin/openmpt123",
                                        "--batch",
                                        "--quiet",
                                        "--no-float",
                                        "--samplerate",
                                        rate,
                                        "--channels",
                                        "1",
                                        "--filter",
                                        "1",
                                        "--dither",
                                        "0",
                                        "--repeat",
                                        "-1",
                                        "--end-time",
                                        seconds,
                                        "--force",
                                        "-o",
                                        wav("openmpt"),
                                        module};
  for (const auto* argv : {&ours, &xmp, &mpt}) {
    if (!bench::run_process(*argv, units).ok) {
      std::printf("whole processes: %s does not run; skipped\n", argv->front().c_str());
      return;
    }
  }
  bench::Rounds rounds(std::string("music, ") + m.name + " module, whole processes rendering " +
                           seconds + " s to a WAV file",
                       kProcessRounds);
  const auto process = [units](const std::vector<std::string>& argv) {
    return [argv, units] { return bench::run_process(argv, units).turn; };
  };
  const size_t vx = rounds.add("vxtool music", process(ours));
  const size_t lx = rounds.add("xmp_render (libxmp)", process(xmp));
  const size_t lm = rounds.add("openmpt123", process(mpt));
  rounds.run();
  const std::string what = std::string("music, whole processes: ") + m.name + " module, " +
                           seconds + " s to a WAV file, whole process, vxtool music vs ";
  row(what + "xmp_render (libxmp), Msamples per CPU second", rounds.rate(vx), rounds.rate(lx),
      rounds, rounds.ratio(vx, lx), ">= 2.5x");
  row(what + "openmpt123, Msamples per CPU second", rounds.rate(vx), rounds.rate(lm), rounds,
      rounds.ratio(vx, lm), "");
}

// The peak resident memory of `vxtool music` itself, as /usr/bin/time reports it: a child's
// own peak cannot be had from this process, whose size a spawned child inherits in its
// rusage until it has replaced itself by the program.
void peak_memory(const std::filesystem::path& dir) {
  const std::string report = (dir / "time.txt").string();
  for (const long seconds : {60L, 600L, 3600L}) {
    const std::string s = std::to_string(seconds);
    const bench::ProcessRun run =
        bench::run_process({"/usr/bin/time", "-f", "%M", "-o", report, VX_VXTOOL, "music",
                            std::string(VX_ISSUE_DIR) + "/Vx#4.exe", "--seconds", s, "-o",
                            (dir / "peak.wav").string()},
                           0);
    long kb = 0;
    std::ifstream(report) >> kb;
    if (!run.ok || kb <= 0) {
      std::printf("vxtool music --seconds %ld failed (or /usr/bin/time is missing)\n", seconds);
      continue;
    }
    std::printf(
        "VXBENCH|music: vxtool music --seconds %ld, peak resident memory, MB|%.1f||||one run, "
        "/usr/bin/time\n",
        seconds, static_cast<double>(kb) / 1024);
  }
}

}  // namespace

int main() {
  const Module modules[] = {{"demo", demo_music::compose_module()},
                            {"busy", bench_music::busy_module()}};
  for (const Module& m : modules) {
    in_process(m);
  }
  const rig::ScratchFolder dir("vx-bench-music");
  whole_processes(modules[0], dir.path());
  peak_memory(dir.path());
  return 0;
}
