// How true `vxtool import` is to the original, held against libopenmpt playing it: songs
// written here in three trackers' formats (MOD, S3M, XM; fast, slow, with tempo changes,
// breaks, jumps, loops, row delays, slides, arpeggios, tuned samples, more channels than
// four), each converted by the vxtool program and played by the reader's driver at speed
// 220. For each: one pass's length against libopenmpt's, and the pitch of the notes of a
// closing section where single notes sound alone, measured in both renderings.
// Given module files (`import_fidelity FILE...`, as bench/real-modules runs it with songs of
// Debian's game packages), each is converted in process, its channels folded into the four
// voices and, for comparison, its first four channels with notes picked; both conversions
// and libopenmpt's rendering of the original with all its channels are held against each
// other: one pass's length, the pitch of the whole (the shift that best lines up their
// long-term spectra), the harmony over time (chroma similarity) and the rhythm (onset
// correlation); the converter's own worst note against its pitch is printed beside them.
// Prints its figures and "VXBENCH|" lines for bench/run-all's table.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <string>
#include <vector>

#include "bench/sound_compare.h"
#include "support/audio_measure.h"
#include "support/tracker_modules.h"
#include "tools/import/conversion.h"
#include "tools/import/driver_clock.h"
#include "tools/rig/module_player.h"
#include "tools/rig/scratch_folder.h"

namespace {

using namespace vxtest::tracker;
namespace fs = std::filesystem;

// Given to the players, the converter and DriverClock; the real sample rate comes back from
// interrupt_hz().
constexpr uint16_t kRate = 22000;  // speed 220
// Pitches are measured in Hz, so this rate need not match the driver's.
constexpr int kOpenmptRate = 48000;
constexpr int kCodaNotes = 6;
constexpr int kRowsPerCodaNote = 10;  // 8 sounding, 2 silent
// A row at speed 6 and 125 BPM: 2.5 * 6 / 125 = 0.12 s, so the 60-row coda lasts 7.2 s.
constexpr double kCodaRowSeconds = 2.5 * 6 / 125;

enum class Format { kMod, kS3m, kXm };

// The format's own effect numbers.
struct Effects {
  // A value of -1 means the format has none here; S3M's set_volume of -1 is never written, because
  // its volume_column is true and song() then uses the volume column instead.
  int speed, tempo, jump, pattern_break, extended, porta_up, porta_down, volume_slide, arpeggio,
      set_volume;
  bool volume_column;
};

Effects effects_of(Format f) {
  if (f == Format::kS3m) {
    return {1, 20, 2, 3, 19, 6, 5, 4, 10, -1, true};
  }
  // MOD and XM share these numbers; only XM has a volume column.
  return {0xF, 0xF, 0xB, 0xD, 0xE, 1, 2, 0xA, 0, 0xC, f == Format::kXm};
}

struct Variant {
  const char* name;
  Format format;
  int channels;
  int speed;
  int tempo;
  const char* channels_option;  // --channels, or nullptr
};

// Each format keeps its tuning in different fields: song() gives MOD a finetune, S3M its own
// c2spd, and XM a finetune plus a relative note.
Sample tuned_sine(int period, int finetune, int relative_note, uint32_t c2spd) {
  Sample s = sine_sample(period, 4);
  s.finetune = finetune;
  s.relative_note = relative_note;
  s.c2spd = c2spd;
  return s;
}

// Fixed seed, so the burst is identical on every run; (x >> 16) % 200 - 100 gives values in
// -100..99.
Sample noise(int length, int volume) {
  Sample s;
  uint32_t x = 12345;
  for (int i = 0; i < length; ++i) {
    x = x * 1103515245 + 12345;
    s.frames.push_back(static_cast<int16_t>(static_cast<int>(x >> 16) % 200 - 100));
  }
  s.volume = volume;
  return s;
}

Song song(const Variant& v) {
  const Effects fx = effects_of(v.format);
  const bool s3m = v.format == Format::kS3m;
  const bool mod = v.format == Format::kMod;
  Song s;
  s.channels = v.channels;
  s.speed = v.speed;
  s.tempo = v.tempo;
  // 1, 2: the coda's sines, tuned each in the format's way; 3 a bass; 4 a noise burst.
  s.samples = {mod   ? tuned_sine(32, -5, 0, 8363)
               : s3m ? tuned_sine(32, 0, 0, 9000)
                     : tuned_sine(32, -30, 7, 8363),
               mod   ? tuned_sine(48, 3, 0, 8363)
               : s3m ? tuned_sine(48, 0, 0, 22050)
                     : tuned_sine(48, 100, -12, 8363),
               sine_sample(64, 4), noise(1500, 48)};
  // Four patterns: three of tune and effects, then the coda that the pitch measurement reads.
  const int a = s.add_pattern();
  const int b = s.add_pattern();
  const int c = s.add_pattern();
  const int coda = s.add_pattern();
  // Pattern b plays twice: once after a, and again after c's break, which enters it at row 8.
  s.orders = {a, b, c, b, coda};
  // Volume -1 means none; instrument 0 and note -1 make an effect-only entry.
  const auto ev = [](int note, int instrument, int volume = -1, int effect = 0, int param = 0) {
    return Event{note, instrument, volume, effect, param};
  };
  // Semitone offsets above kMiddleC, one every eight rows on channel 0.
  const int melody[] = {0, 4, 7, 12, 7, 4, 2, 5};
  const int last = v.channels - 1;
  for (int r = 0; r < 64; ++r) {
    if (r % 4 == 0) {
      // A bass every four rows, rising five semitones every 16 rows: row 0 is kMiddleC - 24, row
      // 48 is kMiddleC - 9.
      s.at(a, r, 1) = ev(kMiddleC - 24 + (r / 16) * 5, 3);
    }
    if (r % 8 == 0) {
      // Alternates instruments 1 and 2 every eight rows.
      s.at(a, r, 0) = ev(kMiddleC + melody[(r / 8) % 8], 1 + (r / 8) % 2);
    }
    if (r % 2 == 1) {
      s.at(a, r, 2) = ev(kMiddleC, 4);
    }
    if (r % 2 == 0) {
      // Falls two semitones every two rows and wraps every 12: row 0 is +12, row 10 is +2, row 12
      // is +12 again.
      s.at(b, r, 0) = ev(kMiddleC + 12 - r % 12, 1);
    }
    if (r % 3 == 0) {
      // A volume of 40 only where the format has a volume column.
      s.at(c, r, 1) = ev(kMiddleC - 5, 4, fx.volume_column ? 40 : -1);
    }
    if (v.channels > 4 && r % 4 == 2) {
      s.at(a, r, 4) = ev(kMiddleC + 7, 1);  // only heard when its channel is picked
      s.at(b, r, 5) = ev(kMiddleC + 3, 2);
    }
  }
  s.at(a, 8, 0).effect = fx.arpeggio;
  s.at(a, 8, 0).param = 0x37;
  // A portamento down at row 16, carried on by effect-only entries through row 23, then one
  // portamento up at row 24.
  s.at(a, 16, 3) = ev(kMiddleC - 12, 3, -1, fx.porta_down, 3);
  for (int r = 17; r < 24; ++r) {
    s.at(a, r, 3) = ev(-1, 0, -1, fx.porta_down, 3);
  }
  s.at(a, 24, 3) = ev(-1, 0, -1, fx.porta_up, 5);
  // Slides with the low nibble set through row 37, then with the high nibble set from row 38 to
  // 43.
  s.at(a, 32, 3) = ev(kMiddleC + 7, 1, -1, fx.volume_slide, 0x04);
  for (int r = 33; r < 44; ++r) {
    s.at(a, r, 3) = ev(-1, 0, -1, fx.volume_slide, r < 38 ? 0x04 : 0x20);
  }
  s.at(a, 48, 0).effect = fx.speed;
  // Halves the speed but keeps it at least 2: 6 gives 3, 2 stays 2, 16 gives 8.
  s.at(a, 48, 0).param = std::max(2, v.speed / 2);
  s.at(a, 56, 2).effect = fx.tempo;
  // Raises the tempo by 20 BPM for the pattern's last rows.
  s.at(a, 56, 2).param = v.tempo + 20;
  // Jumps to order position 1, which holds b.
  s.at(a, 63, 2) = ev(-1, 0, -1, fx.jump, 1);
  // Ends b after 32 rows.
  s.at(b, 31, 1) = ev(-1, 0, -1, fx.pattern_break, 0);
  // Restores the variant's speed, which a's row 48 changed.
  s.at(c, 0, 0) = ev(-1, 0, -1, fx.speed, v.speed);
  s.at(c, 20, 2) = ev(-1, 0, -1, fx.extended, s3m ? 0xE2 : 0xE2);  // the row three times
  s.at(c, 36, 3) = ev(-1, 0, -1, fx.extended, s3m ? 0xB0 : 0x60);  // loop start
  s.at(c, 40, 3) = ev(-1, 0, -1, fx.extended, s3m ? 0xB1 : 0x61);  // back once
  s.at(c, 44, 2) = ev(-1, 0, -1, fx.pattern_break, 0x08);          // on at row 8
  // The coda, at speed 6 and 125 BPM: the other channels silenced, then single notes.
  s.at(coda, 0, 1) = ev(-1, 0, -1, fx.speed, 6);
  s.at(coda, 0, 2) = ev(-1, 0, -1, fx.tempo, 125);
  // Silences every channel but 0 on row 1; without a volume column, channels 1 and 2 get their
  // zero volume on row 2 instead.
  for (int ch = 1; ch <= last; ++ch) {
    Event& e = s.at(coda, 1, ch);
    if (fx.volume_column) {
      e.volume = 0;
    } else if (ch != 1 && ch != 2) {
      e.effect = fx.set_volume;
      e.param = 0;
    }
  }
  if (!fx.volume_column) {
    s.at(coda, 2, 1) = ev(-1, 0, -1, fx.set_volume, 0);
    s.at(coda, 2, 2) = ev(-1, 0, -1, fx.set_volume, 0);
  }
  // Single notes from an octave below to an octave above kMiddleC.
  const int notes[kCodaNotes] = {-12, -7, 0, 4, 9, 12};
  for (int i = 0; i < kCodaNotes; ++i) {
    // Each note starts at row 10 i and is silenced at row 10 i + 8, leaving two silent rows before
    // the next.
    s.at(coda, kRowsPerCodaNote * i, 0) =
        ev(kMiddleC + notes[i], 1 + i % 2, fx.volume_column ? 64 : -1);
    s.at(coda, kRowsPerCodaNote * i + 8, 0) =
        fx.volume_column ? ev(-1, 0, 0) : ev(-1, 0, -1, fx.set_volume, 0);
  }
  // A break on the coda's last row (59) ends the coda after its 60 rows.
  s.at(coda, kRowsPerCodaNote * kCodaNotes - 1, 3) = ev(-1, 0, -1, fx.pattern_break, 0);
  return s;
}

std::vector<uint8_t> write(const Variant& v) {
  const Song s = song(v);
  switch (v.format) {
    case Format::kMod:
      return write_mod(s);
    case Format::kS3m:
      return write_s3m(s);
    case Format::kXm:
      return write_xm(s);
  }
  return {};
}

const char* extension(Format f) {
  return f == Format::kMod ? "mod" : f == Format::kS3m ? "s3m" : "xm";
}

struct Rendered {
  double seconds = 0;
  std::vector<double> coda_hz;
};

// Takes the coda as the rendering's last 7.2 s. Each note is measured from two rows after its
// start over five rows (0.6 s), well inside its eight sounding rows: note 0 spans start + 0.24 to
// start + 0.84 s. `centre` is the signal's zero line: 0.0 for libopenmpt's floats, 128 for the
// driver's unsigned bytes.
template <typename T>
std::vector<double> coda_pitches(const std::vector<T>& x, double rate, double seconds,
                                 double centre) {
  std::vector<double> hz;
  const double start = seconds - kCodaNotes * kRowsPerCodaNote * kCodaRowSeconds;
  for (int i = 0; i < kCodaNotes; ++i) {
    const double from = start + (kRowsPerCodaNote * i + 2) * kCodaRowSeconds;
    hz.push_back(vxtest::crossing_frequency(
        x, static_cast<size_t>(from * rate),
        static_cast<size_t>((from + 5 * kCodaRowSeconds) * rate), rate, centre));
  }
  return hz;
}

Rendered through_openmpt(const std::vector<uint8_t>& bytes) {
  openmpt::module m(bytes.data(), bytes.size());
  Rendered r;
  r.seconds = m.get_duration_seconds();
  // A second longer than the reported duration; read returns the frames actually rendered, and the
  // buffer is cut to that.
  std::vector<float> out(static_cast<size_t>(r.seconds * kOpenmptRate) + kOpenmptRate);
  const size_t got = m.read(kOpenmptRate, out.size(), out.data());
  out.resize(got);
  r.coda_hz = coda_pitches(out, kOpenmptRate, r.seconds, 0.0);
  return r;
}

// The first player only counts samples until the song stops, giving up after 600 s. A fresh second
// player then renders exactly that many from the start, so the rendering ends where the coda ends.
Rendered through_driver(const std::vector<uint8_t>& stm) {
  Rendered r;
  rig::ModulePlayer measure(stm, kRate, 0x378, 1);
  const uint64_t pass =
      measure.samples_until_stop(static_cast<uint64_t>(measure.interrupt_hz() * 600));
  rig::ModulePlayer play(stm, kRate, 0x378, 1);
  std::vector<uint8_t> out(pass);
  play.driver().start_playback();
  play.driver().render(out.data(), out.size());
  // For example, at 22,096 samples per second, 441,920 samples make 20.0 s.
  r.seconds = pass / play.interrupt_hz();
  r.coda_hz = coda_pitches(out, play.interrupt_hz(), r.seconds, 128.0);
  return r;
}

// libopenmpt's rendering of a whole module, mono, at `rate`; its length in seconds.
std::vector<float> openmpt_mono(const std::vector<uint8_t>& bytes, int rate, double* seconds) {
  openmpt::module m(bytes.data(), bytes.size());
  *seconds = m.get_duration_seconds();
  // A second longer than the duration, then cut to the frames read.
  std::vector<float> out(static_cast<size_t>(*seconds * rate) + static_cast<size_t>(rate));
  out.resize(m.read(rate, out.size(), out.data()));
  return out;
}

// The driver's rendering of one pass of a converted module, as floats; its length in seconds.
std::vector<float> driver_mono(const std::vector<uint8_t>& stm, double* seconds) {
  // The same two-player count-then-render as through_driver, with the count capped at an hour.
  rig::ModulePlayer measure(stm, kRate, 0x378, 1);
  const uint64_t pass =
      measure.samples_until_stop(static_cast<uint64_t>(measure.interrupt_hz() * 3600));
  rig::ModulePlayer play(stm, kRate, 0x378, 1);
  std::vector<uint8_t> out(pass);
  play.driver().start_playback();
  play.driver().render(out.data(), out.size());
  *seconds = static_cast<double>(pass) / play.interrupt_hz();
  std::vector<float> f(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // Centres the unsigned bytes: 128 gives 0, 0 gives -1, 255 gives 0.992.
    f[i] = (out[i] - 128) / 128.0f;
  }
  return f;
}

// done stays false unless both loading and conversion succeed; the other fields mean something
// only when it is true.
struct RealFigures {
  bool done = false;
  double seconds = 0;
  double worst_note_cents = 0;
  vxbench::SoundComparison sound;
  std::string summary;
};

// real_modules passes an empty `chosen` when folding every channel, and the first four channels
// with notes otherwise.
RealFigures convert_and_compare(const std::vector<uint8_t>& bytes, const std::vector<int>& chosen,
                                const std::vector<float>& anchor, int anchor_rate) {
  RealFigures f;
  std::string error;
  const auto module = import::TrackerModule::load(bytes, &error);
  if (!module) {
    return f;
  }
  const import::Conversion c = import::convert_module(*module, chosen, kRate);
  if (c.outcome != import::Conversion::Outcome::kDone) {
    return f;
  }
  f.done = true;
  f.worst_note_cents = c.plan.worst_error_cents;
  const std::vector<float> ours = driver_mono(c.module.module, &f.seconds);
  f.sound = vxbench::compare_sound(anchor, ours, anchor_rate);
  // Lists kept/total notes for each folded channel.
  for (const import::ChannelNotes& n : c.folded) {
    f.summary += std::to_string(n.kept) + "/" + std::to_string(n.notes) + " ";
  }
  return f;
}

// The real-module mode; false when a module fails to convert.
bool real_modules(int count, char** paths) {
  bool all_ok = true;
  std::printf("%-34s %6s %9s %9s %8s %8s %7s %7s\n", "module (channels)", "alloc", "pass %",
              "pitch c", "note c", "chroma", "onset", "seconds");
  for (int i = 0; i < count; ++i) {
    const fs::path path = paths[i];
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    const auto module = import::TrackerModule::load(bytes, &error);
    if (!module) {
      std::printf("%s: %s\n", path.filename().c_str(), error.c_str());
      all_ok = false;
      continue;
    }
    // The channel count shown beside each name counts only the channels that have notes.
    const std::vector<int> with_notes = module->channels_with_notes();
    const std::string name =
        path.filename().string() + " (" + std::to_string(with_notes.size()) + ")";
    // libopenmpt renders at the driver's interrupt rate, rounded, so that frames line up.
    const int anchor_rate =
        static_cast<int>(std::lround(import::DriverClock(kRate).interrupt_hz()));
    double anchor_seconds = 0;
    // Rendered once per module and shared by both conversions.
    const std::vector<float> anchor = openmpt_mono(bytes, anchor_rate, &anchor_seconds);
    // The first up to four channels with notes; min keeps the end inside the vector when there are
    // fewer.
    std::vector<int> first_four(
        with_notes.begin(),
        with_notes.begin() + std::min<std::ptrdiff_t>(4, std::ssize(with_notes)));
    const bool folds = with_notes.size() > 4;
    // Folding runs first; with four or fewer channels only one conversion runs, labelled "all",
    // using first_four, which then holds every channel with notes.
    for (const bool fold : {true, false}) {
      if (!fold && !folds) {
        break;  // four or fewer: the two are one
      }
      const RealFigures f = convert_and_compare(
          bytes, fold && folds ? std::vector<int>{} : first_four, anchor, anchor_rate);
      const char* alloc = !folds ? "all" : fold ? "fold" : "first4";
      if (!f.done) {
        std::printf("%-34s %6s conversion failed\n", name.c_str(), alloc);
        all_ok = false;
        continue;
      }
      // Signed percent of the driver's pass against libopenmpt's: 101.0 s against 100.0 s gives
      // +1.000.
      const double pass = (f.seconds / anchor_seconds - 1) * 100;
      std::printf("%-34s %6s %+9.3f %+9.2f %8.2f %8.3f %7.3f %7.1f\n", name.c_str(), alloc, pass,
                  f.sound.pitch_shift_cents, f.worst_note_cents, f.sound.chroma_similarity,
                  f.sound.onset_correlation, anchor_seconds);
      // Only the folded conversion goes into the VXBENCH lines; first4 appears only in the printed
      // table.
      if (fold) {
        std::printf(
            "VXBENCH|import real: %s, one pass vs libopenmpt, off by %%|%.3f|%.1f s|-|<= 0.5 %%|"
            "one run; folded into four voices, the driver at speed 220\n",
            name.c_str(), std::abs(pass), anchor_seconds);
        std::printf(
            "VXBENCH|import real: %s, pitch vs libopenmpt (long-term spectrum), cents|%.2f|-|-|"
            "<= 10 cents|one run; the shift that best lines up the two long-term spectra in "
            "2-cent steps; the converter's worst note %.2f cents\n",
            name.c_str(), std::abs(f.sound.pitch_shift_cents), f.worst_note_cents);
        std::printf(
            "VXBENCH|import real: %s, chroma similarity / onset correlation vs libopenmpt|%.3f|"
            "%.3f|-|-|one run; 186 ms chroma frames, 23 ms spectral flux within 70 ms\n",
            name.c_str(), f.sound.chroma_similarity, f.sound.onset_correlation);
      }
    }
    // Flushed per module, so each row shows as soon as it is done.
    std::fflush(stdout);
  }
  return all_ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Any arguments select the real-module mode; with none, the built-in songs are written and
  // checked.
  if (argc > 1) {
    return real_modules(argc - 1, argv + 1) ? 0 : 1;
  }
  // The last two variants write the same song and differ only in --channels.
  const Variant variants[] = {
      {"MOD song, 125 BPM", Format::kMod, 4, 6, 125, nullptr},
      {"MOD song, fast (speed 2, 180 BPM)", Format::kMod, 4, 2, 180, nullptr},
      {"S3M song, 140 BPM", Format::kS3m, 4, 5, 140, nullptr},
      {"S3M song, slow (speed 16, 64 BPM)", Format::kS3m, 4, 16, 64, nullptr},
      {"XM song, 118 BPM", Format::kXm, 4, 6, 118, nullptr},
      {"XM song, 8 channels, 4 picked", Format::kXm, 8, 4, 132, "1,2,3,4"},
      {"XM song, 8 channels, folded", Format::kXm, 8, 4, 132, nullptr},
  };
  const rig::ScratchFolder scratch("vx-import-bench");
  const fs::path& dir = scratch.path();
  bool all_ok = true;
  for (const Variant& v : variants) {
    const std::vector<uint8_t> bytes = write(v);
    const fs::path in = dir / (std::string("song.") + extension(v.format));
    // The same output name every round; removing it first makes the exists check show that this
    // run wrote it.
    const fs::path out = dir / "SONG.STM";
    {
      std::ofstream f(in, std::ios::binary | std::ios::trunc);
      f.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    }
    fs::remove(out);
    // Single quotes keep paths with spaces as one shell word.
    std::string command =
        std::string("'") + VX_VXTOOL + "' import '" + in.string() + "' -o '" + out.string() + "'";
    if (v.channels_option != nullptr) {
      command += std::string(" --channels ") + v.channels_option;
    }
    std::printf("== %s: %s\n", v.name, command.c_str());
    std::fflush(stdout);
    if (std::system(command.c_str()) != 0 || !fs::exists(out)) {
      std::printf("vxtool import failed\n");
      all_ok = false;
      continue;
    }
    std::ifstream f(out, std::ios::binary);
    const std::vector<uint8_t> stm((std::istreambuf_iterator<char>(f)), {});
    const Rendered ours = through_driver(stm);
    const Rendered anchor = through_openmpt(bytes);
    const double ratio = ours.seconds / anchor.seconds;
    double worst = 0;
    for (int i = 0; i < kCodaNotes; ++i) {
      // Difference in cents: 442 Hz against 440 Hz gives 1200 * log2(1.004545), about 7.85 cents.
      const double cents = 1200 * std::log2(ours.coda_hz[static_cast<size_t>(i)] /
                                            anchor.coda_hz[static_cast<size_t>(i)]);
      std::printf("  note %d: %.2f Hz through the driver, %.2f Hz libopenmpt, %+.2f cents\n", i,
                  ours.coda_hz[static_cast<size_t>(i)], anchor.coda_hz[static_cast<size_t>(i)],
                  cents);
      worst = std::max(worst, std::abs(cents));
    }
    std::printf("  one pass: %.3f s through the driver, %.3f s libopenmpt\n", ours.seconds,
                anchor.seconds);
    // Off by |ratio - 1| * 100 percent: a ratio of 1.002 gives 0.200.
    std::printf(
        "VXBENCH|import: %s, one pass, driver vs libopenmpt, off by %%|%.3f|%.2f s|%.4fx|<= 0.5 "
        "%%|one run; vxtool import, the driver at speed 220, against libopenmpt's length\n",
        v.name, std::abs(ratio - 1) * 100, anchor.seconds, ratio);
    std::printf(
        "VXBENCH|import: %s, %d notes, driver vs libopenmpt, largest pitch difference, cents|%.2f"
        "|-|-|<= 5 cents|one run; rising zero crossings over 0.6 s of each note in both "
        "renderings\n",
        v.name, kCodaNotes, worst);
  }
  return all_ok ? 0 : 1;
}
