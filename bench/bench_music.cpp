// Rendering speed of the demo module at 22,000 Hz through the built-in driver (the
// per-sample reference and the block path), against libxmp and libopenmpt rendering the
// same module to 8-bit mono at the same rate without interpolation. Prints samples per
// second and the block path's ratios to the two libraries.

#include <benchmark/benchmark.h>
#include <xmp.h>

#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compose.h"
#include "music/driver/driver.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t kRate = 22000;
constexpr size_t kChunk = 22000;  // about a second per iteration
constexpr uint16_t kModuleSegment = 0x2000;

const std::vector<uint8_t>& demo() {
  static const std::vector<uint8_t> module = demo_music::compose_module();
  return module;
}

struct DriverRig {
  DriverRig() : machine(host), driver(machine) {
    const std::vector<uint8_t>& m = demo();
    std::copy(m.begin(), m.end(),
              machine.memory().data() + platform::RealMemory::linear(kModuleSegment, 0));
    driver.init_device(0x378);
    driver.load_module(kModuleSegment, 0);
    driver.set_rate(kRate);
  }
  platform::HeadlessHost host;
  platform::Machine machine;
  music::driver::Driver driver;
};

void BM_DriverReference(benchmark::State& state) {
  DriverRig rig;
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    for (uint8_t& b : out) {
      b = rig.driver.render_sample();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_DriverReference);

void BM_DriverBlock(benchmark::State& state) {
  DriverRig rig;
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    rig.driver.render(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_DriverBlock);

void BM_Libxmp(benchmark::State& state) {
  xmp_context ctx = xmp_create_context();
  std::vector<uint8_t> module = demo();
  if (xmp_load_module_from_memory(ctx, module.data(), static_cast<long>(module.size())) != 0) {
    state.SkipWithError("libxmp cannot load the module");
    xmp_free_context(ctx);
    return;
  }
  xmp_start_player(ctx, kRate, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED | XMP_FORMAT_MONO);
  xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    xmp_play_buffer(ctx, out.data(), static_cast<int>(out.size()), 0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChunk));
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}
BENCHMARK(BM_Libxmp);

void BM_Libopenmpt(benchmark::State& state) {
  std::unique_ptr<openmpt::module> mod;
  try {
    mod = std::make_unique<openmpt::module>(demo());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  mod->set_repeat_count(-1);
  mod->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
  std::vector<int16_t> wide(kChunk);
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    mod->read(kRate, wide.size(), wide.data());
    for (size_t i = 0; i < wide.size(); ++i) {
      out[i] = static_cast<uint8_t>((wide[i] >> 8) + 128);  // to unsigned 8-bit
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_Libopenmpt);

// Keeps each benchmark's samples per second for the ratios.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) {
        rates[run.benchmark_name()] = it->second;
      }
    }
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto rate = [&](const char* name) {
    const auto it = reporter.rates.find(name);
    return it == reporter.rates.end() ? 0.0 : it->second;
  };
  const double block = rate("BM_DriverBlock");
  const double reference = rate("BM_DriverReference");
  std::printf(
      "\nsamples per second: driver block %.3g, driver reference %.3g, libxmp %.3g, "
      "libopenmpt %.3g\n",
      block, reference, rate("BM_Libxmp"), rate("BM_Libopenmpt"));
  if (rate("BM_Libxmp") > 0) {
    std::printf("driver block / libxmp: %.2fx (goal 2.5x)\n", block / rate("BM_Libxmp"));
  }
  if (rate("BM_Libopenmpt") > 0) {
    std::printf("driver block / libopenmpt: %.2fx (goal 5x)\n", block / rate("BM_Libopenmpt"));
  }
  return 0;
}
