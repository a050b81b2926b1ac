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

#include "music/driver/module_writer.h"
#include "os/png.h"
#include "tools/files/output_file.h"
#include "tools/files/output_folder.h"
#include "tools/kit/pieces.h"
#include "tools/vxtool/canvas_png.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/verbs.h"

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
    "# Builds issue/Vx#4.exe from every file in the folders here, then checks it; a file it\n"
    "# cannot take is named with the reason. Start the reader in issue/ to read it. VXTOOL,\n"
    "# TEXT_FONT and TITLE_FONT may be set from outside.\n"
    "set -e\n"
    "cd \"$(dirname \"$0\")\"\n"
    "VXTOOL=\"${VXTOOL:-@VXTOOL@}\"\n"
    "TEXT_FONT=\"${TEXT_FONT:-/usr/share/consolefonts/Uni2-VGA16.psf.gz}\"\n"
    "TITLE_FONT=\"${TITLE_FONT:-/usr/share/consolefonts/Uni2-VGA32x16.psf.gz}\"\n"
    "rm -rf work\n"
    "mkdir -p work issue\n"
    "members=\"\"\n"
    "skip() { echo \"build.sh: skipped $1: $2\" >&2; }\n"
    "# A member's name: the file's name without its ending, upper-cased; empty unless it makes\n"
    "# a DOS name (1-8 letters, digits, - or _).\n"
    "stem() {\n"
    "  name=$(basename \"$1\" | sed 's/\\.[^.]*$//' | tr 'a-z' 'A-Z')\n"
    "  if expr \"$name\" : '[A-Z0-9_-]\\{1,8\\}$' > /dev/null; then echo \"$name\"; fi\n"
    "}\n"
    "# Takes work/$2 as a member unless another file gave it already.\n"
    "fresh() {\n"
    "  if [ -e \"work/$2\" ]; then skip \"$1\" \"another file already gives $2\"; return 1; fi\n"
    "}\n"
    "for f in articles/*; do\n"
    "  [ -e \"$f\" ] || continue\n"
    "  name=$(stem \"$f\")\n"
    "  case \"$f\" in\n"
    "    *.txt|*.TXT) ;;\n"
    "    *) skip \"$f\" \"an article is a .txt file in the markup\"; continue ;;\n"
    "  esac\n"
    "  if [ -z \"$name\" ]; then skip \"$f\" \"its name must be 1-8 letters, digits, - or _\"; "
    "continue; fi\n"
    "  fresh \"$f\" \"$name.TXT\" || continue\n"
    "  \"$VXTOOL\" article \"$f\" -o \"work/$name.TXT\"\n"
    "  members=\"$members work/$name.TXT\"\n"
    "done\n"
    "for f in pictures/*; do\n"
    "  [ -e \"$f\" ] || continue\n"
    "  name=$(stem \"$f\")\n"
    "  if [ -z \"$name\" ]; then skip \"$f\" \"its name must be 1-8 letters, digits, - or _\"; "
    "continue; fi\n"
    "  fresh \"$f\" \"$name.LBM\" || continue\n"
    "  case \"$f\" in\n"
    "    *.lbm|*.LBM) cp \"$f\" \"work/$name.LBM\" ;;\n"
    "    *) if ! \"$VXTOOL\" lbm \"$f\" -o \"work/$name.LBM\"; then\n"
    "         skip \"$f\" \"vxtool lbm cannot take it (said above)\"; continue\n"
    "       fi ;;\n"
    "  esac\n"
    "  members=\"$members work/$name.LBM\"\n"
    "done\n"
    "# Inline pictures: piece-0.png, piece-1.png, ... in order.\n"
    "pieces=\"\"\n"
    "n=0\n"
    "while [ -e \"inline/piece-$n.png\" ]; do pieces=\"$pieces inline/piece-$n.png\"; n=$((n + "
    "1)); done\n"
    "for f in inline/*; do\n"
    "  case \" $pieces \" in *\" $f \"*) continue ;; esac\n"
    "  [ -e \"$f\" ] && skip \"$f\" \"inline pictures are piece-0.png, piece-1.png, ... without a "
    "gap\"\n"
    "done\n"
    "\"$VXTOOL\" pieces $pieces -o work/VX.PIC\n"
    "for f in panel/*; do\n"
    "  [ \"$f\" = panel/panel.png ] || { [ -e \"$f\" ] && skip \"$f\" \"the panel is "
    "panel/panel.png\"; }\n"
    "done\n"
    "\"$VXTOOL\" panel panel/panel.png -o work/MENU.PIC\n"
    "# The song: a module of any tracker in music/ is imported; else SAXOPHO.STM as it is.\n"
    "song=\"\"\n"
    "for f in music/*; do\n"
    "  [ -e \"$f\" ] || continue\n"
    "  case \"$f\" in\n"
    "    music/MODUL.DRV|music/SAXOPHO.STM) ;;\n"
    "    *) if [ -n \"$song\" ]; then skip \"$f\" \"the issue has one song, $song\"; continue; fi\n"
    "       \"$VXTOOL\" import \"$f\" -o work/SAXOPHO.STM\n"
    "       song=\"$f\" ;;\n"
    "  esac\n"
    "done\n"
    "if [ -n \"$song\" ] && [ -e music/SAXOPHO.STM ]; then\n"
    "  skip music/SAXOPHO.STM \"the song is $song\"\n"
    "elif [ -z \"$song\" ]; then\n"
    "  cp music/SAXOPHO.STM work/SAXOPHO.STM\n"
    "fi\n"
    "cp music/MODUL.DRV work/MODUL.DRV\n"
    "\"$VXTOOL\" font \"$TEXT_FONT\" \"$TITLE_FONT\" -o work/VX.CHR\n"
    "\"$VXTOOL\" pack 'issue/Vx#4.exe' $members work/VX.CHR work/MENU.PIC work/VX.PIC \\\n"
    "  work/MODUL.DRV work/SAXOPHO.STM\n"
    "\"$VXTOOL\" check 'issue/Vx#4.exe'\n";

constexpr const char* kReadme =
    "Starter issue\n"
    "=============\n"
    "\n"
    "build.sh turns every file of the folders below into issue/Vx#4.exe and checks it,\n"
    "naming each file it skips and why. Replace them with your own material or add more,\n"
    "then run build.sh again; `vxtool help VERB` says more. Look before packing:\n"
    "vxtool picture work/PICTURE.LBM -o look.png, vxtool page articles/FIRST.txt\n"
    "--font work/VX.CHR --width 80 --page 0 -o page.png, vxtool font TEXT TITLE --sheet\n"
    "sheet.png.\n"
    "\n"
    "articles/   the articles in the markup (UTF-8), NAME.txt for member NAME.TXT, one\n"
    "            link a line: vxtool article\n"
    "pictures/   full-screen pictures, NAME.png (or .jpg, ...) for member NAME.LBM.\n"
    "            Any picture will do, of any size and colours (PNG,\n"
    "            JPEG, GIF, ...): vxtool lbm photo.jpg -o work/PICTURE.LBM --mode 320x200\n"
    "            scales it to the mode, keeping its aspect (--crop to fill the screen),\n"
    "            and reduces its colours (--dither; --palette FILE for colours of your\n"
    "            own). 320x200 shows 256 colours, 640x350 and 640x480 show 16.\n"
    "inline/     the small pictures in the texts, piece-0.png, piece-1.png, ...: vxtool\n"
    "            pieces\n"
    "panel/      the bottom panel and its buttons: vxtool panel\n"
    "music/      the song. A module of any tracker (MOD, S3M, XM, IT, ...) of any number\n"
    "            of channels dropped here is imported in place of SAXOPHO.STM: vxtool\n"
    "            import song.xm -o SAXOPHO.STM folds its channels into the driver's four\n"
    "            voices and says what it kept (--channels a,b,c,d picks four by hand,\n"
    "            --subsong N another song of the module).\n"
    "fonts       the text and title fonts: bitmap fonts (PSF, BDF) or outline faces\n"
    "            (TrueType, OpenType), e.g. TEXT_FONT=/usr/share/fonts/truetype/dejavu/\n"
    "            DejaVuSansMono.ttf ./build.sh; vxtool fonts issue/Vx#4.exe -o sheet.png\n"
    "            shows every glyph of both.\n";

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
      {"README.txt", text(kReadme)},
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
