// The picture loader's reading half (header, mode set, colour map, body straight into
// display memory) against SDL2_image's IFF reader, on the demo issue's pictures, in one
// run. Prints, per picture, how many times faster the loader is, and "VXBENCH|" lines for
// bench/run-all's table (CPU time per picture).

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "container/container.h"
#include "container/member_stream.h"
#include "picture/picture_loader.h"
#include "screen/palette.h"
#include "support/test_machine.h"

namespace {

const char* const kPictures[] = {"BEGIN.LBM", "PIC0D.LBM", "PIC10.LBM", "PIC12.LBM", "PIC13.LBM"};

// What each picture is and the goal for its ratio.
struct PictureKind {
  const char* kind;
  const char* goal;
};
constexpr PictureKind kKinds[] = {{"640x480 ILBM, mode 12h, intro", ">= 4x"},
                                  {"320x200 ILBM, mode 0Dh", ""},
                                  {"640x350 ILBM, mode 10h", ""},
                                  {"640x480 ILBM, mode 12h", ">= 4x"},
                                  {"320x200 PBM, mode 13h", ">= 1.5x"}};
static_assert(std::size(kKinds) == std::size(kPictures));

std::filesystem::path picture_path(const std::string& name) {
  return std::filesystem::path(VX_PICTURES_DIR) / name;
}

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
}

struct Ended {};
class ThrowingFatal : public container::Fatal {
 public:
  [[noreturn]] void exit_with_message(uint8_t) override { throw Ended{}; }
};

// The reader's side: all pictures in one container, as in an issue.
struct Reader {
  vxtest::TestMachine tm;
  ThrowingFatal fatal;
  container::Container container{tm.machine, fatal};
  container::MemberStream stream{tm.machine, container, fatal};
  screen::Palette palette{tm.machine};
  picture::PictureLoader loader{tm.machine, stream, palette, fatal};
  Reader() {
    std::vector<container::MemberData> members;
    for (const char* name : kPictures) {
      members.push_back({name, read_file(picture_path(name))});
    }
    tm.write_container(members);
  }
};

void BM_Loader(benchmark::State& state, std::string name) {
  Reader reader;
  for (auto _ : state) {
    reader.loader.decode(name);
    benchmark::DoNotOptimize(reader.tm.machine.vga().memory().plane(0, 0));
  }
}

void BM_SdlImage(benchmark::State& state, std::string name) {
  const std::string path = picture_path(name).string();
  for (auto _ : state) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* s = IMG_LoadLBM_RW(rw);
    if (s == nullptr) {
      state.SkipWithError("SDL2_image could not read the picture");
    }
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
    SDL_RWclose(rw);
  }
}

// Keeps each run's time per iteration for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      times_[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    }
  }
  void print_ratios() const {
    std::printf("\nSDL2_image time / loader time, real and CPU (higher: the loader is faster):\n");
    for (const char* name : kPictures) {
      const auto ours = times_.find(std::string("loader/") + name);
      const auto theirs = times_.find(std::string("sdl2_image/") + name);
      if (ours != times_.end() && theirs != times_.end() && ours->second[0] > 0 &&
          ours->second[1] > 0) {
        std::printf("  %-10s %6.2fx real %6.2fx CPU\n", name, theirs->second[0] / ours->second[0],
                    theirs->second[1] / ours->second[1]);
      }
    }
  }
  // Times are in the reporter's unit (ns by default); the table shows microseconds.
  void print_table_lines() const {
    for (size_t i = 0; i < std::size(kPictures); ++i) {
      const std::string name = kPictures[i];
      const auto ours = times_.find("loader/" + name);
      const auto theirs = times_.find("sdl2_image/" + name);
      if (ours == times_.end() || theirs == times_.end() || ours->second[1] <= 0) {
        continue;
      }
      std::printf("VXBENCH|pictures: %s %s vs SDL2_image, us CPU|%.0f|%.0f|%.2fx|%s\n",
                  name.c_str(), kKinds[i].kind, ours->second[1] / 1e3, theirs->second[1] / 1e3,
                  theirs->second[1] / ours->second[1], kKinds[i].goal);
    }
  }

 private:
  std::map<std::string, std::array<double, 2>> times_;  // real, CPU per iteration
};

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : kPictures) {
    benchmark::RegisterBenchmark((std::string("loader/") + name).c_str(), BM_Loader, name);
    benchmark::RegisterBenchmark((std::string("sdl2_image/") + name).c_str(), BM_SdlImage, name);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  reporter.print_table_lines();
  benchmark::Shutdown();
  return 0;
}
