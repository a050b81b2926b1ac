// `vxtool new DIR`: a small starter issue a maker can build at once and then make their
// own: two articles, two pictures, an inline picture, a panel drawing, a short module and
// build.sh, the vxtool calls that turn them into DIR/issue/Vx#4.exe.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "canvas_png.h"
#include "cli.h"
#include "music/driver/module_writer.h"
#include "os/png.h"
#include "output_file.h"
#include "output_folder.h"
#include "pieces.h"
#include "verbs.h"

namespace vxtool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kContents =
    "Starter issue\n"
    "\n"
    "Articles\n"
    "  First article{link1 FIRST.TXT}\n"
    "\n"
    "Pictures\n"
    "  A picture{picture PICTURE.LBM}\n";

constexpr const char* kFirst =
    "{pic 0}\n"
    "\n"
    "\n"
    "\n"
    "This is the first article, opened in one column of 80 cells. Break the lines\n"
    "yourself; {i}italics{i} and accented letters (á é í ó ö ő ú ü ű) are there too.\n"
    "Edit the files in articles/, pictures/, inline/, panel/ and music/, then run\n"
    "build.sh again.\n";

constexpr const char* kBuildScript =
    "#!/bin/sh\n"
    "# Builds issue/Vx#4.exe from the sources in this folder, then checks it. Start the\n"
    "# reader in issue/ to read it. VXTOOL, TEXT_FONT and TITLE_FONT may be set from outside.\n"
    "set -e\n"
    "cd \"$(dirname \"$0\")\"\n"
    "VXTOOL=\"${VXTOOL:-@VXTOOL@}\"\n"
    "TEXT_FONT=\"${TEXT_FONT:-/usr/share/consolefonts/Uni2-VGA16.psf.gz}\"\n"
    "TITLE_FONT=\"${TITLE_FONT:-/usr/share/consolefonts/Uni2-VGA32x16.psf.gz}\"\n"
    "mkdir -p work issue\n"
    "\"$VXTOOL\" article articles/TARTALOM.txt -o work/TARTALOM.TXT\n"
    "\"$VXTOOL\" article articles/FIRST.txt -o work/FIRST.TXT\n"
    "\"$VXTOOL\" lbm pictures/BEGIN.png -o work/BEGIN.LBM\n"
    "\"$VXTOOL\" lbm pictures/PICTURE.png -o work/PICTURE.LBM\n"
    "\"$VXTOOL\" font \"$TEXT_FONT\" \"$TITLE_FONT\" -o work/VX.CHR\n"
    "\"$VXTOOL\" pieces inline/piece-0.png -o work/VX.PIC\n"
    "\"$VXTOOL\" panel panel/panel.png -o work/MENU.PIC\n"
    "\"$VXTOOL\" pack 'issue/Vx#4.exe' work/TARTALOM.TXT work/FIRST.TXT work/VX.CHR \\\n"
    "  work/MENU.PIC work/VX.PIC work/BEGIN.LBM work/PICTURE.LBM music/MODUL.DRV \\\n"
    "  music/SAXOPHO.STM\n"
    "\"$VXTOOL\" check 'issue/Vx#4.exe'\n";

// The panel: a grey bar with a sunken well for the buttons; each button a bevelled box
// with a mark, its down look sunk in.
kit::Canvas panel_drawing() {
  kit::Canvas c(kit::kDrawingWidth, kit::kDrawingHeight);
  c.fill(0, 0, 639, 63, 11);
  c.fill(0, 0, 639, 0, 15);
  c.fill(0, 63, 639, 63, 8);
  c.bevel(420, 14, 631, 59, 2, 8, 14, 10);
  for (const bool down : {false, true}) {
    for (int b = 0; b < 7; ++b) {
      const int x = kit::look_left(b);
      const int y = kit::look_top(b, down);
      const int w = kit::kButtonBytes[static_cast<size_t>(b)] * 8;
      const int h = kit::kButtonRows[static_cast<size_t>(b)];
      c.fill(x, y, x + w - 1, y + h - 1, 0);
      if (down) {
        c.bevel(x + 1, y + 1, x + w - 2, y + h - 2, 2, 8, 13, 10);
      } else {
        c.bevel(x + 1, y + 1, x + w - 2, y + h - 2, 2, 15, 8, 12);
      }
      const int cx = x + w / 2 + (down ? 1 : 0);
      const int cy = y + h / 2 + (down ? 1 : 0);
      c.disc(cx, cy, 5, static_cast<uint8_t>(b == 6 ? 3 : 7));
      if (!down) {
        for (int k = 0; k < 40; ++k) {  // the panel shows the up looks
          for (int i = 0; i < w; ++i) {
            c.set(x + i, 20 + k, k < h ? c.at(x + i, y + k) : 11);
          }
        }
      }
    }
  }
  return c;
}

// A picture of `colours` bands with a frame, at the given size.
std::vector<uint32_t> banded_picture(int width, int height, int colours) {
  std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int band = (x + y) * colours / (width + height);
      const uint32_t grey = static_cast<uint32_t>(40 + band * 200 / colours);
      const bool frame = x < 8 || y < 8 || x >= width - 8 || y >= height - 8;
      px[static_cast<size_t>(y * width + x)] = frame ? 0xFF8E00 : grey << 16 | grey << 8 | 0x60;
    }
  }
  return px;
}

// One pattern: an arpeggio on a looped square wave, four notes a bar.
std::vector<uint8_t> starter_module() {
  namespace drv = music::driver;
  constexpr size_t kSample = 32;
  const uint8_t order[] = {0};
  std::vector<uint8_t> m = drv::module_header("Starter tune", drv::kInitialTempo, 1, order);
  m.resize(drv::kPatternsOffset + drv::kPatternBytes, 0);
  // Every record says "no loop" and the standard C2 speed, used or not.
  for (size_t i = 0; i < drv::kInstrumentCount; ++i) {
    drv::put_instrument(m, i, {});
  }
  std::vector<uint8_t> sample(kSample);
  for (size_t i = 0; i < kSample; ++i) {
    sample[i] = i < kSample / 2 ? 0x30 : 0xD0;
  }
  drv::put_instrument(m, 0,
                      {.name = "square",
                       .length = kSample,
                       .loop_start = 0,
                       .loop_end = kSample,
                       .volume = 48,
                       .position = static_cast<uint16_t>(m.size() / drv::kSampleAlignment)});
  constexpr uint8_t kNotes[4] = {0x20, 0x24, 0x27, 0x30};  // C, E, G, C an octave up
  for (uint32_t row = 0; row < drv::kRowsPerPattern; ++row) {
    for (uint32_t ch = 0; ch < drv::kChannelsPerRow; ++ch) {
      drv::PatternEntry e;  // no note, no instrument, no volume
      if (ch == 0 && row % 4 == 0) {
        e = {kNotes[(row / 4) % 4], 1, 32};
      }
      drv::put_entry(m, 0, row, ch, e);
    }
  }
  drv::append_sample(m, sample);
  return m;
}

std::string this_program() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("vxtool") : self.string();
}

}  // namespace

int verb_new(const Args& args) {
  if (args.size() != 1) {
    return usage_error("new", "give one folder");
  }
  const fs::path target = args[0];
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    return failure("new", "cannot write into " + target.string() + ": it is a symbolic link");
  }
  if (fs::exists(target, ec) && !(fs::is_directory(target, ec) && fs::is_empty(target, ec))) {
    return failure(
        "new", "cannot write into " + target.string() + ": it exists and is not an empty folder");
  }
  // Everything is made in a hidden folder beside DIR, which becomes DIR when complete.
  toolfiles::OutputFolder folder(target);
  std::string error;
  if (!folder.open(&error)) {
    return failure("new", error);
  }
  const fs::path& dir = folder.path();
  for (const char* sub : {"articles", "pictures", "inline", "panel", "music"}) {
    fs::create_directories(dir / sub, ec);
    if (ec) {
      return failure("new", "cannot create " + (target / sub).string() + ": " + ec.message());
    }
  }
  const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string script = kBuildScript;
  const std::string vxtool = this_program();
  script.replace(script.find("@VXTOOL@"), 8, vxtool);
  kit::Canvas piece(128, 48);
  piece.frame(0, 0, 127, 47, 1);
  piece.line(0, 47, 127, 0, 1);
  piece.disc(32, 24, 12, 1);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } files[] = {
      {"articles/TARTALOM.txt", text(kContents)},
      {"articles/FIRST.txt", text(kFirst)},
      {"music/SAXOPHO.STM", starter_module()},
      {"music/MODUL.DRV",
       text("Stands for the loadable music driver; the reader's is built in.\r\n")},
      {"build.sh", text(script)},
  };
  for (const auto& f : files) {
    if (!toolfiles::write_output_file(dir / f.name, f.bytes, &error)) {
      return failure("new", folder.as_in_target(error));
    }
  }
  chmod((dir / "build.sh").c_str(), 0755);
  if (!toolfiles::write_output_png(dir / "pictures/BEGIN.png", 640, 480,
                                   banded_picture(640, 480, 12).data(), &error) ||
      !toolfiles::write_output_png(dir / "pictures/PICTURE.png", 320, 200,
                                   banded_picture(320, 200, 40).data(), &error) ||
      !write_canvas_png(dir / "inline/piece-0.png", piece, inline_colour, &error) ||
      !write_canvas_png(dir / "panel/panel.png", panel_drawing(), panel_colour, &error)) {
    return failure("new", folder.as_in_target(error));
  }
  if (!folder.commit(&error)) {
    return failure("new", error);
  }
  std::printf("wrote a starter issue into %s; build it with %s/build.sh\n", target.c_str(),
              target.c_str());
  return 0;
}

}  // namespace vxtool
