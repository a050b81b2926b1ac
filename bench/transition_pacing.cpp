// The page wipe and a palette fade on the real host, in a window of a given size, with a
// sound stream running and the other core busy: how long each takes on the wall clock
// against its nominal time (wipe: 80 columns x SpeedValue x 20 us; fade: one step per
// 60 Hz frame). A part: the screen's own calls back to back, never through the reader's
// input loop (bench/transition-metrics measures the reader itself). Run under a display by
// bench/pacing-metrics; prints "VXBENCH|" lines.
//   transition_pacing WIDTH HEIGHT

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "tools/rig/engine.h"

namespace {

constexpr uint8_t kSpeed = 180;
constexpr int kWipeColumns = 80;
constexpr int kRuns = 5;
constexpr double kAllowed = 0.10;

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void row(const char* what, int w, int h, const std::vector<double>& runs, double nominal,
         double frames) {
  const double ours = median(runs);
  const double off = ours / nominal - 1.0;
  std::printf(
      "VXBENCH|pacing, a part (the screen's calls back to back, no input loop): %s, %dx%d "
      "window, music on, other core busy, ms|%.0f|%.0f "
      "(nominal)|%+.1f %%|within 10 %%|%s; median of %zu runs (range %.0f-%.0f), %.0f frames "
      "shown (median)\n",
      what, w, h, ours, nominal, off * 100.0, std::abs(off) <= kAllowed ? "met" : "MISSED",
      runs.size(), *std::min_element(runs.begin(), runs.end()),
      *std::max_element(runs.begin(), runs.end()), frames);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: transition_pacing WIDTH HEIGHT\n");
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  hosts::SdlHostOptions options;
  options.window.geometry.width = width;
  options.window.geometry.height = height;
  hosts::SdlHost host(options);
  rig::Engine engine({.folder = VX_ISSUE_DIR,
                      .host = &host,
                      .music_playing = [] { return true; },
                      .speed_value = [] { return kSpeed; }});
  platform::Machine& machine = engine.machine();
  screen::Palette& palette = engine.palette();
  screen::Screen& screen = engine.screen();

  // The other core busy, and a sound stream pulling samples as the music does.
  std::atomic<bool> stop{false};
  std::thread busy([&stop] {
    volatile uint64_t n = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      n = n + 1;
    }
  });
  uint32_t phase = 0;
  host.start_audio(uint32_t{kSpeed} * 100, [&phase](uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      out[i] = static_cast<uint8_t>(128 + ((phase++ / 25) % 2 ? 20 : -20));
    }
  });

  engine.load_resources();
  machine.set_video_mode(0x12);
  palette.set_black();
  screen.build_reader_screen();
  palette.fade_to_scheme();

  std::vector<double> wipes;
  std::vector<double> fades;
  std::vector<double> fade_nominal;
  std::vector<double> wipe_frames;
  std::vector<double> fade_frames;
  for (int run = 0; run < kRuns; ++run) {
    auto& layer = screen.text_layer().bytes;
    for (size_t i = 0; i < layer.size(); ++i) {
      layer[i] = static_cast<uint8_t>((i * 37 + static_cast<size_t>(run) * 11) & 0xFF);
    }
    uint64_t shown = host.shown_frames();
    auto start = std::chrono::steady_clock::now();
    screen.column_wipe();
    wipes.push_back(elapsed_ms(start));
    wipe_frames.push_back(static_cast<double>(host.shown_frames() - shown));

    palette.set_black();
    const uint32_t loads = machine.vga().dac().loads();
    shown = host.shown_frames();
    start = std::chrono::steady_clock::now();
    palette.fade_to_scheme();
    fades.push_back(elapsed_ms(start));
    fade_frames.push_back(static_cast<double>(host.shown_frames() - shown));
    // The first load is at once (the retrace it waits for is the current one).
    const uint32_t steps = machine.vga().dac().loads() - loads;
    fade_nominal.push_back((steps - 1) * 1000.0 / 60.0);
  }
  host.stop_audio();
  stop = true;
  busy.join();

  row("column wipe at speed 180", width, height, wipes, kWipeColumns * kSpeed * 20 / 1000.0,
      median(wipe_frames));
  char what[64];
  std::snprintf(what, sizeof what, "fade of %.0f frames", fade_nominal[0] * 60 / 1000 + 1);
  row(what, width, height, fades, median(fade_nominal), median(fade_frames));
  return 0;
}
