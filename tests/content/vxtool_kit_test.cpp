// The maker's verbs of vxtool, run as the built binary: every builder and its inverse give
// the demo issue's members back byte for byte, what they refuse, and the usage errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "music/driver/module.h"
#include "os/png.h"
#include "support/demo_issue.h"
#include "support/test_machine.h"
#include "support/vxtool_run.h"

namespace {

namespace fs = std::filesystem;
using vxtest::run_vxtool;

class VxtoolKit : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(vxtest::demo_issue_dir() / "Vx#4.exe", dir.path() / "Vx#4.exe");
  }
  // Runs vxtool and expects status 0.
  void ok(const std::vector<std::string>& args) {
    const auto r = run_vxtool(dir.path(), args);
    ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
  }
  std::vector<uint8_t> member(const std::string& name) {
    EXPECT_EQ(run_vxtool(dir.path(), {"extract", "Vx#4.exe", name, "-o", name + ".orig"}).status,
              0);
    return dir.read(name + ".orig");
  }
  void write_png(const std::string& name, int width, int height, const std::vector<uint32_t>& px) {
    ASSERT_TRUE(os::write_png_rgb(dir.path() / name, width, height, px.data()));
  }
  vxtest::TempDir dir;
};

TEST_F(VxtoolKit, PanelRoundTrips) {
  ok({"panel", "Vx#4.exe", "--to-png", "a.png"});
  ok({"panel", "a.png", "-o", "MENU.PIC"});
  EXPECT_EQ(dir.read("MENU.PIC"), member("MENU.PIC"));
  ok({"panel", "MENU.PIC", "--to-png", "b.png"});
  EXPECT_EQ(dir.read("b.png"), dir.read("a.png"));
}

TEST_F(VxtoolKit, InlinePicturesRoundTrip) {
  ok({"extract-pieces", "Vx#4.exe", "-o", "a"});
  ok({"pieces", "a/piece-0.png", "a/piece-1.png", "a/piece-2.png", "-o", "VX.PIC"});
  EXPECT_EQ(dir.read("VX.PIC"), member("VX.PIC"));
  ok({"extract-pieces", "VX.PIC", "-o", "b"});
  for (const char* png : {"piece-0.png", "piece-1.png", "piece-2.png"}) {
    EXPECT_EQ(dir.read(std::string("b/") + png), dir.read(std::string("a/") + png)) << png;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "b/piece-3.png"));
}

TEST_F(VxtoolKit, FontsRoundTripThroughBdf) {
  ok({"fonts", "Vx#4.exe", "--bdf", "a-text.bdf", "a-title.bdf"});
  ok({"font", "a-text.bdf", "a-title.bdf", "-o", "VX.CHR"});
  EXPECT_EQ(dir.read("VX.CHR"), member("VX.CHR"));
  ok({"fonts", "VX.CHR", "--bdf", "b-text.bdf", "b-title.bdf", "-o", "sheet.png"});
  EXPECT_EQ(dir.read("b-text.bdf"), dir.read("a-text.bdf"));
  EXPECT_EQ(dir.read("b-title.bdf"), dir.read("a-title.bdf"));
}

// A BDF font of one glyph ('A', or whatever `encoding` names) in a cell of w x h.
std::vector<uint8_t> tiny_bdf(int w, int h, int encoding) {
  std::string s = "STARTFONT 2.1\nFONTBOUNDINGBOX " + std::to_string(w) + " " + std::to_string(h) +
                  " 0 -4\nCHARS 1\nSTARTCHAR x\nENCODING " + std::to_string(encoding) + "\nBBX " +
                  std::to_string(w) + " " + std::to_string(h) + " 0 -4\nBITMAP\n";
  for (int r = 0; r < h; ++r) {
    s += w > 8 ? "FFFF\n" : "FF\n";
  }
  s += "ENDCHAR\nENDFONT\n";
  return vxtest::bytes_of(s);
}

TEST_F(VxtoolKit, BuildersRefuseWhatTheReaderCannotShow) {
  write_png("grey.png", 8, 1, {0, 0x808080, 0, 0, 0, 0, 0, 0});
  write_png("narrow.png", 12, 1, std::vector<uint32_t>(12, 0));
  write_png("small-panel.png", 640, 64, std::vector<uint32_t>(640 * 64, 0));
  write_png("odd-colour.png", 640, 144, std::vector<uint32_t>(640 * 144, 0x123456));
  std::vector<uint32_t> stray(640 * 144, 0);
  stray[100 * 640 + 600] = 0xDFDFE7;  // right of the buttons, in the up looks' rows
  write_png("stray.png", 640, 144, stray);
  dir.write("text.bdf", tiny_bdf(8, 16, 'A'));
  dir.write("title.bdf", tiny_bdf(16, 32, 'A'));
  dir.write("big.bdf", tiny_bdf(16, 20, 'A'));
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"pieces", "grey.png", "-o", "V"}, "grey.png: pixel (1, 0) is #808080"},
      {{"pieces", "narrow.png", "-o", "V"}, "multiple of 8 pixels wide"},
      {{"pieces", "missing.png", "-o", "V"}, "missing.png"},
      {{"panel", "small-panel.png", "-o", "M"}, "must be 640 x 144"},
      {{"panel", "odd-colour.png", "-o", "M"}, "pixel (0, 0) is #123456"},
      {{"panel", "stray.png", "-o", "M"}, "pixel (600, 100) lies outside"},
      {{"font", "text.bdf", "title.bdf", "-o", "C"}, "text.bdf (text font) lacks U+0151 'ő'"},
      {{"font", "text.bdf", "title.bdf", "-o", "C"}, "title.bdf (title font) lacks U+00CD 'Í'"},
      {{"font", "big.bdf", "title.bdf", "-o", "C"}, "must be 8 x 16 pixels, not 16 x 20"},
      {{"font", "nofont.psf", "title.bdf", "-o", "C"}, "cannot read nofont.psf"},
      {{"fonts", "text.bdf", "-o", "s.png"}, "not 20480"},
      {{"lbm", "text.bdf", "-o", "x.lbm"}, "text.bdf: not a picture this tool reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const auto r = run_vxtool(dir.path(), c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  for (const char* out : {"V", "M", "C", "x.lbm"}) {
    EXPECT_FALSE(fs::exists(dir.path() / out)) << out;
  }
}

// A damaged copy of the demo issue: its members in directory order, some replaced or left
// out, packed again.
class VxtoolCheck : public VxtoolKit {
 protected:
  void SetUp() override {
    VxtoolKit::SetUp();
    ASSERT_EQ(run_vxtool(dir.path(), {"extract-all", "Vx#4.exe", "m"}).status, 0);
    const auto list = run_vxtool(dir.path(), {"list", "Vx#4.exe"});
    for (size_t at = 0; at < list.out.size();) {
      const size_t space = list.out.find(' ', at);
      names.push_back(list.out.substr(at, space - at));
      at = list.out.find('\n', at) + 1;
    }
    fs::create_directories(dir.path() / "c");
    fs::copy_file(vxtest::demo_issue_dir() / "HELLO", dir.path() / "c" / "HELLO",
                  fs::copy_options::overwrite_existing);
  }
  vxtest::VxtoolResult check(const std::map<std::string, std::vector<uint8_t>>& replaced,
                             const std::string& dropped) {
    std::vector<std::string> args = {"pack", "c/Vx#4.exe"};
    for (const std::string& name : names) {
      if (name == dropped) {
        continue;
      }
      const auto it = replaced.find(name);
      if (it != replaced.end()) {
        dir.write("r-" + name, it->second);
      }
      args.push_back(name + "=" + (it != replaced.end() ? "r-" + name : "m/" + name));
    }
    EXPECT_EQ(run_vxtool(dir.path(), args).status, 0);
    return run_vxtool(dir.path(), {"check", "c/Vx#4.exe"});
  }
  std::vector<std::string> names;
};

TEST_F(VxtoolCheck, TheDemoIssuePasses) {
  const auto r = check({}, "");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "ok: 11 articles laid out in both widths, every link and picture checked\n");
}

TEST_F(VxtoolCheck, FindsWhatTheReaderWouldTripOver) {
  using namespace std::string_literals;
  const auto contents = [](const std::string& s) { return vxtest::bytes_of("Contents\r\n" + s); };
  std::vector<uint8_t> module = dir.read("m/SAXOPHO.STM");
  module[music::driver::kOrderListOffset] = 200;  // order 0 names a pattern the module lacks
  std::vector<uint8_t> off_key = dir.read("m/SAXOPHO.STM");
  off_key[music::driver::entry_offset(off_key[music::driver::kOrderListOffset], 0, 0)] =
      0x7F;  // octave 7: a note the period table has no period for
  std::vector<uint8_t> small_picture = dir.read("m/BEGIN.LBM");
  small_picture[20] = 1;  // BMHD width 640 -> 384 (its high byte)
  std::vector<uint8_t> masked = dir.read("m/BEGIN.LBM");
  masked[29] = 1;  // BMHD masking: a mask plane
  std::vector<uint8_t> packed_otherwise = dir.read("m/BEGIN.LBM");
  packed_otherwise[30] = 7;  // BMHD compression
  const struct {
    std::string member;
    std::vector<uint8_t> bytes;  // empty: the member is left out
    std::string says;
    std::string in = "";  // the member the problem is told of, if not the one replaced
  } cases[] = {
      {"TARTALOM.TXT", contents("\x01\x07\r\n"s),
       "TARTALOM.TXT: width 38, page 0, line 1, cell 0 (offset 10): inline picture 7 is not in "
       "VX.PIC (it has 3)"},
      {"TARTALOM.TXT", contents("Gone\x06NOPE.TXT\0\r\n"s),
       "TARTALOM.TXT: page 0, line 1 (offset 14): article link to NOPE.TXT, which is not in the "
       "container"},
      // A name that would drive the terminal is printed escaped.
      {"TARTALOM.TXT", contents("Esc\x06\x1b[2J\0\r\n"s), "article link to \\x1B[2J, which"},
      {"TARTALOM.TXT", contents("Run\x05NOPE.EXE\0\r\n"s),
       "program link to NOPE.EXE, which is not beside the container"},
      {"TARTALOM.TXT", contents("Out\x05..\\X.EXE\0\r\n"s), "outside the issue's folder"},
      // A ".." that comes back into the folder is looked for, as the reader runs it.
      {"TARTALOM.TXT", contents("Back\x05SUB\\..\\BACK.EXE\0\r\n"s),
       "BACK.EXE, which is not beside the container"},
      {"TARTALOM.TXT", contents("\x08"s + "BEGIN.LBM"),
       "a link whose name runs into the end of the text"},
      {"TARTALOM.TXT", contents(std::string(40, 'T') + "\x07KEYS.TXT\0\r\n"s),
       "the title is 40 glyphs; the reader shows 38"},
      {"TARTALOM.TXT", contents(std::string(64 * 44, '\n')), "the text runs past page 63"},
      {"TARTALOM.TXT",
       contents("Two\x08"
                "BEGIN.LBM\0, \x08"
                "BEGIN.LBM\0\r\n"s),
       "TARTALOM.TXT: text line 2 (offset 26): a second link on the line"},
      {"BEGIN.LBM", small_picture, "BEGIN.LBM: 384 x 480 with 4 planes"},
      {"BEGIN.LBM", masked, "BEGIN.LBM: a mask plane follows each row (masking 1)"},
      {"BEGIN.LBM", packed_otherwise,
       "BEGIN.LBM: compression 7: the reader knows rows as they "
       "stand (0) and ByteRun1 (1)"},
      {"SAXOPHO.STM", module, "SAXOPHO.STM: order 0: pattern 200, but the module has"},
      {"SAXOPHO.STM", off_key, "row 0, channel 0: note byte 127 is outside octaves 0-4"},
      {"TARTALOM.TXT", contents("Reader\x06READER.TXT\0\r\n"s),
       "width 38, page 0, line 0, cell 0 (offset 0): inline picture 0 (640 x 64) runs past the "
       "right edge of the text area",
       "READER.TXT"},
      {"VX.CHR", std::vector<uint8_t>(100), "VX.CHR: 100 bytes, not 20480"},
      {"MENU.PIC", dir.read("m/VX.PIC"),
       "MENU.PIC: piece 0 (64 rows of 80 bytes) runs past the end"},
      {"VX.PIC", {2, 0, 9, 0}, "VX.PIC: piece 0 at offset 2 starts past the end"},
      {"MODUL.DRV", {}, "MODUL.DRV: missing; the reader needs it whenever a music device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const auto r = c.bytes.empty() ? check({}, c.member) : check({{c.member, c.bytes}}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("c/Vx#4.exe: " + (c.in.empty() ? c.member : c.in)), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

// The byte right after a picture or program link's code is passed over whatever it is, a
// 00h too, so the name that follows swallows the next line: its link is never laid out,
// and the check does not report it.
TEST_F(VxtoolCheck, LaysPagesOutAsTheReaderDoes) {
  using namespace std::string_literals;
  const auto r = check(
      {{"TARTALOM.TXT", vxtest::bytes_of("Contents\r\nSee\x08\0Gone\x06NOPE.TXT\0\r\n"s)}}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("(offset 13): the link names nothing"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NOPE.TXT"), std::string::npos) << r.out;
}

// A picture of a mode's size with more colours than the mode shows is reduced to them.
TEST_F(VxtoolKit, LbmReducesWhatTheSizeCannotShow) {
  std::vector<uint32_t> px(640 * 480);
  for (size_t i = 0; i < px.size(); ++i) {
    px[i] = static_cast<uint32_t>(i % 17) * 0x0F0F0F;
  }
  write_png("seventeen.png", 640, 480, px);
  const auto r = run_vxtool(dir.path(), {"lbm", "seventeen.png", "-o", "x.lbm"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("640 x 480 pixels scaled to 640 x 480 (letterboxed), 16 colours"),
            std::string::npos)
      << r.out;
}

// Outline faces (here Debian's DejaVu Sans Mono) rendered at the cells by FreeType; the
// proof sheet against its golden picture in tests/golden/ (written when missing, so that
// it can be looked at and committed).
TEST_F(VxtoolKit, FontsFromOutlineFaces) {
  const fs::path faces = "/usr/share/fonts/truetype/dejavu";
  ok({"font", (faces / "DejaVuSansMono.ttf").string(), (faces / "DejaVuSansMono-Bold.ttf").string(),
      "-o", "VX.CHR"});
  ok({"fonts", "VX.CHR", "-o", "sheet.png"});
  os::PngImage sheet;
  ASSERT_TRUE(os::read_png_rgb(dir.path() / "sheet.png", sheet));
  const fs::path reference =
      fs::path(VX_SOURCE_DIR) / "tests" / "golden" / "font-sheet-dejavu-sans-mono.png";
  if (!fs::exists(reference)) {
    fs::copy_file(dir.path() / "sheet.png", reference);
    FAIL() << "no reference yet; wrote " << reference << ": look at it and commit it";
  }
  os::PngImage expected;
  ASSERT_TRUE(os::read_png_rgb(reference, expected));
  EXPECT_EQ(expected.width, sheet.width);
  EXPECT_EQ(expected.height, sheet.height);
  EXPECT_TRUE(expected.pixels == sheet.pixels) << "the sheet differs from " << reference;

  // The sheet of the fonts as they would be laid out, before any VX.CHR is written.
  const auto sized = run_vxtool(
      dir.path(), {"font", (faces / "DejaVuSansMono.ttf").string(),
                   (faces / "DejaVuSansMono-Bold.ttf").string(), "--sheet", "proof.png"});
  ASSERT_EQ(sized.status, 0) << sized.err;
  EXPECT_EQ(dir.read("proof.png"), dir.read("sheet.png"));
  EXPECT_NE(sized.out.find("DejaVuSansMono.ttf (text font): outline face, monospaced, rendered "
                           "at 12 px: capitals 9 of the cell's 16 pixels"),
            std::string::npos)
      << sized.out;
  EXPECT_EQ(sized.err, "");
  // A proportional face is sized by its widest letters: small capitals, and accented
  // letters that come out as their plain ones.
  const auto serif =
      run_vxtool(dir.path(), {"font", (faces / "DejaVuSerif.ttf").string(),
                              (faces / "DejaVuSansMono-Bold.ttf").string(), "-o", "SERIF.CHR"});
  EXPECT_EQ(serif.status, 0) << serif.err;
  for (const char* said : {"capitals only 6 pixels high in the 16-pixel cell",
                           "the reader cannot tell them apart: O = Ó = Ő, U = Ú, ó = ő, ú = ű"}) {
    EXPECT_NE(serif.err.find(said), std::string::npos) << serif.err;
  }

  dir.write("face.ttf", std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF});
  const auto broken = run_vxtool(
      dir.path(), {"font", "face.ttf", (faces / "DejaVuSansMono.ttf").string(), "-o", "C"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("face.ttf: not a face FreeType reads"), std::string::npos)
      << broken.err;
  EXPECT_FALSE(fs::exists(dir.path() / "C"));
}

TEST_F(VxtoolKit, UsageErrorsAndHelp) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"help"}, 0},
      {{"--help"}, 0},
      {{"-h"}, 0},
      {{"help", "panel"}, 0},
      {{"lbm", "--help"}, 0},
      {{"check", "-h"}, 0},
      {{}, 2},
      {{"help", "nosuch"}, 2},
      {{"nosuch"}, 2},
      {{"music", "Vx#4.exe", "--seconds", "abc", "-o", "m.wav"}, 2},
      {{"music", "Vx#4.exe", "--seconds", "5x", "-o", "m.wav"}, 2},
      {{"music", "Vx#4.exe", "--device", "9", "-o", "m.wav"}, 2},
      {{"music", "Vx#4.exe", "--speed", "", "-o", "m.wav"}, 2},
      {{"page", "Vx#4.exe", "TARTALOM.TXT", "--width", "40", "--page", "0"}, 2},
      {{"page", "Vx#4.exe", "TARTALOM.TXT", "--width", "38", "--page", "-1"}, 2},
      {{"page", "Vx#4.exe", "TARTALOM.TXT", "--width", "38"}, 2},
      {{"list", "Vx#4.exe", "--bogus"}, 2},
      {{"extract", "Vx#4.exe", "VX.PIC", "-o"}, 2},
      {{"extract", "Vx#4.exe", "VX.PIC", "-o", "a", "-o", "b"}, 2},
      {{"verify"}, 2},
      {{"check"}, 2},
      {{"pieces", "-o", "V"}, 2},
      {{"panel", "a.png"}, 2},
      {{"panel", "a.png", "-o", "M", "--to-png", "b.png"}, 2},
      {{"font", "a.psf", "-o", "C"}, 2},
      {{"fonts", "Vx#4.exe"}, 2},
      {{"lbm", "a.png"}, 2},
      {{"lbm", "a.png", "-o", "x.lbm", "--scale", "bicubic"}, 2},
      {{"lbm", "a.png", "-o", "x.lbm", "--background", "pink"}, 2},
      {{"font", "a.psf", "b.psf"}, 2},
      {{"picture", "a.lbm"}, 2},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) {
      line += a + " ";
    }
    SCOPED_TRACE(line);
    const auto r = run_vxtool(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.out.find("usage"), std::string::npos) << r.out;
    }
  }
  EXPECT_FALSE(fs::exists(dir.path() / "m.wav"));
  // Each verb's usage, as the verb table gives it to `help`, is a row of the kit's table
  // (each alternative of a verb written "A | VERB B" a row of its own).
  const auto listed = run_vxtool(dir.path(), {"help"});
  // An absolute path: read as it stands.
  const std::vector<uint8_t> kit_md =
      dir.read((fs::path(VX_SOURCE_DIR) / "docs" / "kit.md").string());
  const std::string docs(kit_md.begin(), kit_md.end());
  for (size_t at = listed.out.find("  vxtool "); at != std::string::npos;
       at = listed.out.find("  vxtool ", at + 1)) {
    const size_t start = at + 9;
    const std::string usage = listed.out.substr(start, listed.out.find('\n', start) - start);
    const std::string verb = usage.substr(0, usage.find(' '));
    for (size_t from = 0; from < usage.size();) {
      const size_t next = usage.find(" | " + verb + " ", from);
      std::string row = "| `";
      for (const char ch : usage.substr(from, next - from)) {
        row += ch == '|' ? "\\|" : std::string(1, ch);
      }
      EXPECT_NE(docs.find(row + "`"), std::string::npos) << row;
      from = next == std::string::npos ? usage.size() : next + 3;
    }
  }
  const auto version = run_vxtool(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vxtool ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
}

}  // namespace
