// The reader screen's page work on the demo issue, in a headless machine whose clock jumps
// instead of sleeping, so that every figure is CPU time: laying out and composing a page
// (title, layout into the text layer, plain copy to display memory) against the 16.7 ms
// frame budget, and the slide-in and the column wipe with their pacing taken out. Prints
// "VXBENCH|" lines for bench/run-all's table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "support/demo_issue.h"
#include "tools/rig/engine.h"
#include "tools/rig/scratch_folder.h"

namespace {

constexpr double kFrameBudgetUs = 1e6 / 60;
constexpr int kSlideSteps = 20;  // widths 1, 5, ..., 73, 80
constexpr int kWipeSteps = 80;   // one per byte column
constexpr uint8_t kSpeed = 220;  // the configuration's speed byte in the process runs

// The screen side of the reader on the demo issue, with the reader screen built.
struct PageRig {
  rig::ContainerCopy issue{vxtest::demo_container_bytes()};
  rig::Engine engine{{.folder = issue.folder(), .speed_value = [] { return kSpeed; }}};
  platform::Machine& machine = engine.machine();
  screen::Screen& screen = engine.screen();
  article::Fonts& fonts = engine.fonts();
  article::PageLayout& layout = engine.layout();
  article::PageTable pages{};
  char title[article::kTitleField] = {};

  PageRig() {
    engine.load_resources();
    machine.set_video_mode(0x12);
    screen.build_reader_screen();
    std::memcpy(title, "Vellaxo #4 - Benchmark", 22);
  }

  article::PageSource article(const char* name, uint16_t width) {
    article::PageSource source;
    source.text_segment = engine.container().load_member(name, &source.text_size);
    source.column_width = width;
    source.page_table = &pages;
    return source;
  }

  void compose(const article::PageSource& source) {
    screen.clear_text_layer(screen::TextLayer::kSize);
    fonts.show_title(title);
    layout.lay_out_page(source);
  }
};

void BM_ComposePage(benchmark::State& state, const char* name, uint16_t width) {
  PageRig rig;
  const article::PageSource source = rig.article(name, width);
  for (auto _ : state) {
    rig.compose(source);
    rig.machine.hide_pointer();
    rig.screen.copy_layer_plain();
    rig.machine.show_pointer();
    benchmark::DoNotOptimize(rig.machine.vga().memory().plane(0, 0x0F00));
  }
}

void BM_Transition(benchmark::State& state, bool wipe) {
  PageRig rig;
  rig.compose(rig.article("TARTALOM.TXT", 38));
  for (auto _ : state) {
    rig.machine.hide_pointer();
    if (wipe) {
      rig.screen.column_wipe();
    } else {
      rig.screen.slide_in();
    }
    rig.machine.show_pointer();
    benchmark::DoNotOptimize(rig.machine.vga().memory().plane(0, 0x0F00));
  }
}

class TimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      cpu_ns[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
  }
  std::map<std::string, double> cpu_ns;  // per iteration
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("compose/TARTALOM.TXT", BM_ComposePage, "TARTALOM.TXT", 38);
  benchmark::RegisterBenchmark("compose/READER.TXT", BM_ComposePage, "READER.TXT", 80);
  benchmark::RegisterBenchmark("transition/slide_in", BM_Transition, false);
  benchmark::RegisterBenchmark("transition/column_wipe", BM_Transition, true);
  benchmark::Initialize(&argc, argv);
  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto us = [&](const char* name) {
    const auto it = reporter.cpu_ns.find(name);
    return it == reporter.cpu_ns.end() ? 0.0 : it->second / 1e3;
  };
  std::printf("\n");
  const struct {
    const char* measure;
    const char* name;
  } pages[] = {{"contents page (two columns)", "compose/TARTALOM.TXT"},
               {"article page (one column)", "compose/READER.TXT"}};
  for (const auto& p : pages) {
    const double t = us(p.name);
    std::printf(
        "VXBENCH|pages, a part (in process): lay out and compose the %s: title, layout, plain "
        "copy, us|%.0f|"
        "%.0f (frame)|%.1fx|< 16,667 us\n",
        p.measure, t, kFrameBudgetUs, t > 0 ? kFrameBudgetUs / t : 0.0);
  }
  const struct {
    const char* measure;
    const char* name;
    int steps;
  } transitions[] = {{"slide-in", "transition/slide_in", kSlideSteps},
                     {"column wipe", "transition/column_wipe", kWipeSteps}};
  for (const auto& t : transitions) {
    const double whole = us(t.name);
    std::printf("VXBENCH|pages, a part (in process): %s, pacing off, us per transition|%.0f|||\n",
                t.measure, whole);
    const double step = whole / t.steps;
    std::printf(
        "VXBENCH|pages, a part (in process): %s, pacing off, us per step (%d steps)|%.0f|%.0f "
        "(frame)|%.1fx|"
        "< 16,667 us\n",
        t.measure, t.steps, step, kFrameBudgetUs, step > 0 ? kFrameBudgetUs / step : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
