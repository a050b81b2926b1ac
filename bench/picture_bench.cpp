// The picture loader's reading half (header, mode set, colour map, body straight into
// display memory) on the demo issue's pictures, in interleaved rounds against
//   - a plain decoder (bench/plain_decoder.h): the same bytes from memory, rows unpacked
//     with memcpy and memset into planar memory;
//   - the same plain decoder reading the picture's own file first (open, fstat, one read,
//     close), as the loader reads the container;
//   - SDL2_image's IFF reader, given the same bytes from memory.
// Every contender ends with the picture as one byte per pixel, the shape SDL2_image gives:
// the planar pictures of the loader and the plain decoder are turned into pixels afterwards
// (a part of the turn), a mode 13h picture is that shape already.
// The loader reads the container as the reader does, through its DOS file reads (the file
// stays in the page cache), so it alone pays for system calls.
// Prints the figures and "VXBENCH|" lines for bench/run-all's table.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/plain_decoder.h"
#include "bench/rounds.h"
#include "container/container_writer.h"
#include "platform/dos/dos_files.h"
#include "tools/rig/engine.h"
#include "tools/rig/scratch_folder.h"

namespace {

constexpr int kRounds = 9;
constexpr double kTurnSeconds = 0.08;

// Each picture, what it is and the goals against SDL2_image.
struct Picture {
  const char* name;
  const char* kind;
  const char* goal;
  int width;
  int height;
};
constexpr Picture kPictures[] = {{"BEGIN.LBM", "640x480 ILBM, mode 12h, intro", ">= 8x", 640, 480},
                                 {"PIC0D.LBM", "320x200 ILBM, mode 0Dh", "", 320, 200},
                                 {"PIC10.LBM", "640x350 ILBM, mode 10h", "", 640, 350},
                                 {"PIC12.LBM", "640x480 ILBM, mode 12h", ">= 8x", 640, 480},
                                 {"PIC13.LBM", "320x200 PBM, mode 13h", ">= 2x", 320, 200}};

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
}

// The reader's side: all pictures in one container, as in an issue.
struct Reader {
  // One picture loaded, then the engine's clock moved on as a reader's moves while its
  // user reads: the DOS file service copies the container it keeps only once it has seen it
  // unchanged for a while (dos_files.h), as it has in a user's session.
  explicit Reader(const std::vector<container::MemberData>& members)
      : issue(container::build_container(members)) {
    loader.decode(members.front().name);
    engine.headless()->advance_us(platform::DosFileCopies{}.settled_us);
  }
  rig::ContainerCopy issue;
  rig::Engine engine{{.folder = issue.folder()}};
  picture::PictureLoader& loader = engine.pictures();
};

void row(const std::string& measure, double ours_us, double anchor_us, const bench::Rounds& rounds,
         const bench::Spread& ratio, const char* goal) {
  std::printf("VXBENCH|%s|%.0f|%.0f|%s|%s|%s\n", measure.c_str(), ours_us, anchor_us,
              bench::Rounds::ratio_text(ratio).c_str(), goal, rounds.basis(ratio).c_str());
}

// Loops one contender's reading half alone on one picture for `seconds` of elapsed time, for
// a profiler; prints the CPU time of one picture.
int profile(Reader& reader, const std::vector<container::MemberData>& members,
            const std::string& contender, const std::string& name, double seconds) {
  const auto member = std::find_if(members.begin(), members.end(),
                                   [&](const container::MemberData& m) { return m.name == name; });
  if (member == members.end() ||
      (contender != "loader" && contender != "plain" && contender != "both")) {
    std::fprintf(stderr, "usage: picture_bench --profile loader|plain|both NAME SECONDS\n");
    return 2;
  }
  auto plain = std::make_unique<bench::PlainPicture>();
  if (contender == "both") {  // the two side by side in interleaved rounds
    bench::Rounds rounds(name + ", reading half alone", kRounds);
    const size_t ours = rounds.add_in_thread(
        "loader", [&] { reader.loader.decode(name); }, 1, seconds / kRounds / 2);
    const size_t anchor = rounds.add_in_thread(
        "plain decoder", [&] { bench::plain_decode(member->bytes, *plain); }, 1,
        seconds / kRounds / 2);
    rounds.run();
    std::printf("%s: loader vs plain decoder %s\n", name.c_str(),
                bench::Rounds::ratio_text(rounds.ratio(ours, anchor)).c_str());
    return 0;
  }
  long loads = 0;
  const bench::Turn t = bench::timed_in_thread(
      [&] {
        for (const auto start = std::chrono::steady_clock::now();
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
             seconds;
             loads += 1000) {
          for (int i = 0; i < 1000; ++i) {
            if (contender == "loader") {
              reader.loader.decode(name);
            } else {
              bench::plain_decode(member->bytes, *plain);
            }
          }
        }
      },
      1, 1);
  std::printf("%s, %s: %ld pictures, %.2f us of CPU each\n", name.c_str(), contender.c_str(), loads,
              t.cpu_seconds * 1e6 / static_cast<double>(loads));
  return 0;
}

}  // namespace

// With picture names as arguments, only those. "--profile loader|plain NAME SECONDS" loops
// the loader or the plain decoder alone (no turn into pixels) on one picture, for a profiler;
// "both" runs the two in interleaved rounds and prints the ratio.
int main(int argc, char** argv) {
  std::vector<container::MemberData> members;
  for (const Picture& p : kPictures) {
    members.push_back({p.name, read_file(std::filesystem::path(VX_PICTURES_DIR) / p.name)});
  }
  Reader reader(members);
  if (argc > 1 && std::string(argv[1]) == "--profile") {
    return argc == 5 ? profile(reader, members, argv[2], argv[3], std::atof(argv[4]))
                     : profile(reader, members, "", "", 0);
  }
  auto plain = std::make_unique<bench::PlainPicture>();
  std::vector<uint8_t> pixels(640 * 480);  // the planar contenders' pictures, one byte per pixel
  // Each picture as a file of its own, for the plain decoder that reads it.
  const rig::ScratchFolder files("vx-pictures");
  std::vector<uint8_t> file_bytes;
  for (size_t i = 0; i < std::size(kPictures); ++i) {
    const Picture& p = kPictures[i];
    if (argc > 1 && std::find(argv + 1, argv + argc, std::string(p.name)) == argv + argc) {
      continue;
    }
    const std::vector<uint8_t>& bytes = members[i].bytes;
    bool failed = false;
    const std::filesystem::path file = files.path() / p.name;
    std::filesystem::copy_file(std::filesystem::path(VX_PICTURES_DIR) / p.name, file);
    bench::Rounds rounds(std::string("pictures, ") + p.name, kRounds);
    const auto& vga = reader.engine.machine().vga().memory();
    const size_t ours = rounds.add_in_thread(
        "loader",
        [&] {
          reader.loader.decode(p.name);
          if (!vga.chunky()) {
            bench::planes_to_pixels({vga.plane_bytes(0).data(), vga.plane_bytes(1).data(),
                                     vga.plane_bytes(2).data(), vga.plane_bytes(3).data()},
                                    p.width, p.height, pixels.data());
          }
        },
        1, kTurnSeconds);
    const size_t yardstick = rounds.add_in_thread(
        "plain decoder",
        [&] {
          failed |= !bench::plain_decode(bytes, *plain);
          if (plain->planes == 4) {
            bench::planes_to_pixels({plain->memory[0].data(), plain->memory[1].data(),
                                     plain->memory[2].data(), plain->memory[3].data()},
                                    p.width, p.height, pixels.data());
          }
        },
        1, kTurnSeconds);
    const size_t reading = rounds.add_in_thread(
        "plain decoder reading the file",
        [&] {
          failed |= !bench::plain_decode_file(file, file_bytes, *plain);
          if (plain->planes == 4) {
            bench::planes_to_pixels({plain->memory[0].data(), plain->memory[1].data(),
                                     plain->memory[2].data(), plain->memory[3].data()},
                                    p.width, p.height, pixels.data());
          }
        },
        1, kTurnSeconds);
    const size_t sdl = rounds.add_in_thread(
        "SDL2_image",
        [&] {
          SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
          SDL_Surface* s = IMG_LoadLBM_RW(rw);
          failed |= s == nullptr;
          SDL_FreeSurface(s);
          SDL_RWclose(rw);
        },
        1, kTurnSeconds);
    rounds.run();
    if (failed) {
      std::printf("%s: a contender could not read the picture; no rows\n", p.name);
      continue;
    }
    // Rates are pictures per CPU second; the table shows microseconds per picture.
    const double us = 1e6 / rounds.rate(ours);
    const std::string what = std::string("pictures, a part (the loader in process): ") + p.name +
                             " " + p.kind + " to one byte per pixel, loader vs ";
    row(what + "SDL2_image from memory, us CPU", us, 1e6 / rounds.rate(sdl), rounds,
        rounds.ratio(ours, sdl), p.goal);
    row(what + "plain memcpy/memset decoder, us CPU", us, 1e6 / rounds.rate(yardstick), rounds,
        rounds.ratio(ours, yardstick), ">= 1x");
    row(what + "the plain decoder reading the picture's file (open, fstat, read, close), us CPU",
        us, 1e6 / rounds.rate(reading), rounds, rounds.ratio(ours, reading), "");
  }
  return 0;
}
