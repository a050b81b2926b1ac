// Rendering speed of two modules (the demo song and a busy one made for this benchmark) at
// 22,000 Hz on device 1 through the built-in driver (the per-sample reference and the block
// path), against libxmp and libopenmpt rendering the same modules to 8-bit mono at the same
// rate without interpolation. Prints samples per second, the block path's ratios to the two
// libraries, and "VXBENCH|" lines for bench/run-all's table.

#include <benchmark/benchmark.h>
#include <xmp.h>

#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "busy_module.h"
#include "compose.h"
#include "music/driver/driver.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t kRate = 22000;
constexpr size_t kChunk = 22000;  // about a second per iteration
constexpr uint16_t kModuleSegment = 0x2000;

struct Module {
  const char* name;
  std::vector<uint8_t> bytes;
};

struct DriverRig {
  explicit DriverRig(const std::vector<uint8_t>& m) : machine(host), driver(machine) {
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

void BM_DriverReference(benchmark::State& state, const Module* module) {
  DriverRig rig(module->bytes);
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    for (uint8_t& b : out) {
      b = rig.driver.render_sample();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_DriverBlock(benchmark::State& state, const Module* module) {
  DriverRig rig(module->bytes);
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    rig.driver.render(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Libxmp(benchmark::State& state, const Module* m) {
  xmp_context ctx = xmp_create_context();
  std::vector<uint8_t> module = m->bytes;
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

void BM_Libopenmpt(benchmark::State& state, const Module* m) {
  std::unique_ptr<openmpt::module> mod;
  try {
    mod = std::make_unique<openmpt::module>(m->bytes);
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
  const Module modules[] = {{"demo", demo_music::compose_module()},
                            {"busy", bench_music::busy_module()}};
  for (const Module& m : modules) {
    const std::string n = m.name;
    benchmark::RegisterBenchmark(("driver_reference/" + n).c_str(), BM_DriverReference, &m);
    benchmark::RegisterBenchmark(("driver_block/" + n).c_str(), BM_DriverBlock, &m);
    benchmark::RegisterBenchmark(("libxmp/" + n).c_str(), BM_Libxmp, &m);
    benchmark::RegisterBenchmark(("libopenmpt/" + n).c_str(), BM_Libopenmpt, &m);
  }
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto rate = [&](const std::string& name) {
    const auto it = reporter.rates.find(name);
    return it == reporter.rates.end() ? 0.0 : it->second;
  };
  std::printf("\n");
  for (const Module& m : modules) {
    const std::string n = m.name;
    const double block = rate("driver_block/" + n);
    const double xmp = rate("libxmp/" + n);
    const double mpt = rate("libopenmpt/" + n);
    std::printf(
        "%s: samples per second: driver block %.3g, reference %.3g, libxmp %.3g, "
        "libopenmpt %.3g\n",
        m.name, block, rate("driver_reference/" + n), xmp, mpt);
    const struct {
      const char* anchor;
      double rate;
      const char* goal;
    } anchors[] = {{"libxmp", xmp, ">= 2.5x"}, {"libopenmpt", mpt, ">= 5x"}};
    for (const auto& a : anchors) {
      std::printf("VXBENCH|music: %s module, driver vs %s, Msamples/s|%.2f|%.2f|%.2fx|%s\n", m.name,
                  a.anchor, block / 1e6, a.rate / 1e6, a.rate > 0 ? block / a.rate : 0.0, a.goal);
    }
  }
  benchmark::Shutdown();
  return 0;
}
