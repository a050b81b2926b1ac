// `vxtool import`: modules written here in other trackers' formats, converted, then played
// by the reader's driver. Each song clicks on every row of its first half and holds one
// looped sine note in its second; the clicks give the row length the driver plays, the sine
// the pitch, both held against what the format defines.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/audio_measure.h"
#include "support/test_machine.h"
#include "support/tracker_modules.h"
#include "support/vxtool_run.h"
#include "tools/rig/module_player.h"

namespace {

using namespace vxtest::tracker;

constexpr int kClickRows = 32;
constexpr int kSineCycle = 32;  // bytes of one cycle of the looped sine
constexpr double kPalAmigaHz = 3546895;

enum class Format { kMod, kS3m, kXm };

struct ImportCase {
  const char* name;
  Format format;
  const char* file;
  int speed;
  int tempo;
  int note;  // the sine's note (kMiddleC plays it at the base rate)
  Sample sine;
  double sine_hz;  // the pitch the format defines for that note
  const char* described;
};

void PrintTo(const ImportCase& c, std::ostream* os) {
  *os << c.name;
}

Sample tuned(Sample s, int finetune, int relative_note, uint32_t c2spd) {
  s.finetune = finetune;
  s.relative_note = relative_note;
  s.c2spd = c2spd;
  return s;
}

// A click: a few bytes, no loop, then the channel falls silent until the next row.
Sample click() {
  Sample s;
  s.frames.assign(8, 100);
  return s;
}

std::vector<uint8_t> write(const ImportCase& c, int channels = 4) {
  Song song;
  song.channels = channels;
  song.speed = c.speed;
  song.tempo = c.tempo;
  const int p = song.add_pattern();
  song.orders = {p};
  song.samples = {click(), c.sine};
  for (int row = 0; row < kClickRows; ++row) {
    song.at(p, row, 0) = Event{kMiddleC, 1};
  }
  song.at(p, kClickRows, channels - 1) = Event{c.note, 2};
  // The pace is set by effects too, as trackers write it.
  const bool s3m = c.format == Format::kS3m;
  song.at(p, 0, 1) = Event{-1, 0, -1, s3m ? 1 : 0xF, c.speed};
  song.at(p, 0, 2) = Event{-1, 0, -1, s3m ? 20 : 0xF, c.tempo};
  switch (c.format) {
    case Format::kMod:
      return write_mod(song);
    case Format::kS3m:
      return write_s3m(song);
    case Format::kXm:
      return write_xm(song);
  }
  return {};
}

// Output sample indices where a click starts: the first loud sample after at least `quiet`
// quiet ones (resampling leaves a little ringing around a click).
std::vector<size_t> onsets(const std::vector<uint8_t>& out, size_t end, size_t quiet) {
  constexpr int kLoud = 12;
  std::vector<size_t> at;
  size_t quiet_run = quiet;
  for (size_t i = 0; i < end && i < out.size(); ++i) {
    const bool loud = std::abs(out[i] - 128) > kLoud;
    if (loud && quiet_run >= quiet) {
      at.push_back(i);
    }
    quiet_run = loud ? 0 : quiet_run + 1;
  }
  return at;
}

class Import : public testing::TestWithParam<ImportCase> {};

TEST_P(Import, PlaysAtTheFormatsTempoAndPitch) {
  const ImportCase& c = GetParam();
  vxtest::TempDir dir;
  dir.write(c.file, write(c));
  const auto r = vxtest::run_vxtool(dir.path(), {"import", c.file, "-o", "SONG.STM"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(c.described), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("one pass:"), std::string::npos) << r.out;

  rig::ModulePlayer run(dir.read("SONG.STM"), 22000);
  const double rate = run.interrupt_hz();
  const double row_seconds = 2.5 * c.speed / c.tempo;
  std::vector<uint8_t> out(static_cast<size_t>(rate * row_seconds * 64));
  run.driver().start_playback();
  run.driver().render(out.data(), out.size());

  // Tempo: the clicks of the first half, counted.
  const std::vector<size_t> clicks =
      onsets(out, static_cast<size_t>(rate * row_seconds * (kClickRows - 0.5)),
             static_cast<size_t>(rate * row_seconds / 4));
  ASSERT_EQ(clicks.size(), static_cast<size_t>(kClickRows));
  const double measured_row = (clicks.back() - clicks.front()) / rate / (kClickRows - 1);
  EXPECT_NEAR(measured_row / row_seconds, 1.0, 0.005) << measured_row << " s a row";

  // Pitch: the sine after the last click has died away.
  const double hz = vxtest::crossing_frequency(
      out, clicks.back() + static_cast<size_t>(rate * row_seconds), out.size(), rate, 128.0);
  EXPECT_NEAR(1200 * std::log2(hz / c.sine_hz), 0.0, 5.0) << hz << " Hz, want " << c.sine_hz;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Import,
    testing::Values(
        // Finetune +3 of eighths of a semitone at C-2 (period 428): the PAL Amiga's clock
        // over the tuned period; speed 3 at 150 BPM.
        ImportCase{"mod_finetune", Format::kMod, "tune.mod", 3, 150, kMiddleC,
                   tuned(sine_sample(kSineCycle, 4), 3, 0, 8363),
                   kPalAmigaHz / (428 * std::exp2(-3 / 96.0)) / kSineCycle,
                   "a MOD module with 4 channels"},
        // C2 speed 10,000 Hz, four semitones above C-4; speed 4, tempo 140.
        ImportCase{"s3m_c2_speed", Format::kS3m, "tune.s3m", 4, 140, kMiddleC + 4,
                   tuned(sine_sample(kSineCycle, 4), 0, 0, 10000),
                   10000 * std::exp2(4 / 12.0) / kSineCycle, "an S3M module with 4 channels"},
        // Relative note -12, finetune +64/128, A-4: 8,363 Hz moved by 9 - 12 + 0.5
        // semitones; speed 5 at 110 BPM.
        ImportCase{"xm_relative_note", Format::kXm, "tune.xm", 5, 110, kMiddleC + 9,
                   tuned(sine_sample(kSineCycle, 4), 64, -12, 8363),
                   8363 * std::exp2(-2.5 / 12) / kSineCycle, "an XM module with 4 channels"},
        // An XM file named .mod is read as what it is.
        ImportCase{"xm_named_mod", Format::kXm, "song.mod", 6, 125, kMiddleC,
                   tuned(sine_sample(kSineCycle, 4), 0, 0, 8363), 8363.0 / kSineCycle,
                   "an XM module with 4 channels"}),
    [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

// Every byte of standard error is printable ASCII: what came from the input is escaped.
bool plain_text(const std::string& text) {
  for (const char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) {
      return false;
    }
  }
  return true;
}

// Notes in more than four channels are folded into the four voices and summed up per
// channel; --channels still picks four by hand.
TEST(ImportFold, NotesInMoreThanFourChannelsAreFoldedOrPicked) {
  Song song;
  song.channels = 6;
  const int p = song.add_pattern();
  song.orders = {p};
  song.samples = {sine_sample(kSineCycle, 4)};
  for (int ch : {0, 1, 2, 4, 5}) {
    song.at(p, 4 * ch, ch) = Event{kMiddleC + ch, 1};
  }
  vxtest::TempDir dir;
  dir.write("six.mod", write_mod(song));
  const auto folded = vxtest::run_vxtool(dir.path(), {"import", "six.mod", "-o", "SIX.STM"});
  ASSERT_EQ(folded.status, 0) << folded.err;
  EXPECT_NE(folded.out.find("voices: 5 channels with notes folded into the driver's 4: 4 of 5 "
                            "notes kept, 1 cut short, 0 dropped"),
            std::string::npos)
      << folded.out;
  EXPECT_NE(folded.out.find("  channel 6: 1 notes, 1 kept, 0 cut short, 0 dropped"),
            std::string::npos)
      << folded.out;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "SIX.STM"));

  const auto picked = vxtest::run_vxtool(
      dir.path(), {"import", "six.mod", "-o", "SIX2.STM", "--channels", "1,2,5,6"});
  EXPECT_EQ(picked.status, 0) << picked.err;
  EXPECT_EQ(picked.out.find("voices:"), std::string::npos) << picked.out;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "SIX2.STM"));
}

// A module of two songs (the first loops back before the order list reaches the second):
// both are told, the first is converted unless --subsong picks the other.
TEST(ImportSubsongs, EachSongIsToldAndCanBePicked) {
  Song song;
  const int first = song.add_pattern();
  const int second = song.add_pattern();
  song.orders = {first, second};
  song.samples = {sine_sample(kSineCycle, 4)};
  song.at(first, 0, 0) = Event{kMiddleC, 1};
  song.at(first, 15, 1) = Event{-1, 0, -1, 0xB, 0};  // back to position 0 after 16 rows
  song.at(second, 0, 0) = Event{kMiddleC + 7, 1};
  vxtest::TempDir dir;
  dir.write("two.mod", write_mod(song));
  const struct {
    std::vector<std::string> options;
    int status;
    std::string said;
  } cases[] = {
      {{}, 0, "subsongs: 2 in the module, subsong 1 converted (--subsong N takes another): 1: "},
      {{"--subsong", "2"}, 0, "subsong 2 converted"},
      {{"--subsong", "3"}, 2, "2 subsongs: --subsong takes a whole number from 1 to 2"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"import", "two.mod", "-o", "TWO.STM"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = vxtest::run_vxtool(dir.path(), args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
  }
}

TEST(ImportRefusal, AFileOfNoKnownFormatIsNamedNotEchoed) {
  vxtest::TempDir dir;
  std::vector<uint8_t> junk = {0x04, 0x80, 0x80, 0x80, 0x1B, '[', '2', 'J'};
  junk.resize(2048, 0x9B);
  dir.write("junk.mod", junk);
  const auto r = vxtest::run_vxtool(dir.path(), {"import", "junk.mod", "-o", "JUNK.STM"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("junk.mod: not a module of a format libxmp knows"), std::string::npos)
      << r.err;
  EXPECT_TRUE(plain_text(r.err)) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "JUNK.STM"));
}

// The old verb's name still works; a sample too long for the driver is resampled down and
// named (a control byte in its name never reaches the terminal); effects that do not
// survive are listed with their counts.
TEST(ImportWarnings, LongSamplesAndDroppedEffects) {
  Song song;
  const int p = song.add_pattern();
  song.orders = {p};
  Sample big = sine_sample(100, 1000, true);  // 100,000 frames of 16 bits
  song.samples = {big, sine_sample(kSineCycle, 4)};
  song.at(p, 0, 0) = Event{kMiddleC, 1};
  song.at(p, 0, 1) = Event{kMiddleC, 2, -1, 0x4, 0x44};  // vibrato
  song.at(p, 8, 1) = Event{-1, 0, -1, 0x4, 0x44};
  song.at(p, 16, 1) = Event{-1, 0, -1, 0x7, 0x11};  // tremolo
  std::vector<uint8_t> xm = write_xm(song);
  // The first sample's name, as the file has it, with a control sequence in it.
  const std::string name = "sample 1";
  const auto at = std::search(xm.begin(), xm.end(), name.begin(), name.end());
  ASSERT_NE(at, xm.end());
  *(at + 6) = 0x1B;
  vxtest::TempDir dir;
  dir.write("long.xm", xm);
  const auto r = vxtest::run_vxtool(dir.path(), {"import-mod", "long.xm", "-o", "LONG.STM"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("dropped: tremolo (1x), vibrato (2x)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bytes a module: 1 'sample"), std::string::npos) << r.err;
  EXPECT_TRUE(plain_text(r.err)) << r.err;
  const std::vector<uint8_t> stm = dir.read("LONG.STM");
  const size_t length = stm[0x30 + 0x10] | stm[0x30 + 0x11] << 8;
  EXPECT_GT(length, 60000u);
  EXPECT_LE(length, 65520u);
}

}  // namespace
