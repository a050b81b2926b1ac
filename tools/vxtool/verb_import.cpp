// `vxtool import IN -o SAXOPHO.STM [--speed V] [--channels a,b,c,d]` (alias `import-mod`):
// a module of any tracker libxmp reads, converted to the module the reader's driver plays,
// at the pace and pitch of the original as the driver's own arithmetic allows at the rate
// the reader plays (speed V, default 220). A song with notes in more than four channels is
// folded into the driver's four voices note by note, unless --channels picks four; the
// fold is summed up per channel. Prints one pass's length of both; warns of what does not
// survive. Everything taken from the input is printed escaped.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "music/driver/module.h"
#include "tools/files/output_file.h"
#include "tools/import/conversion.h"
#include "tools/import/tracker_song.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {
namespace {

namespace drv = music::driver;

constexpr const char* kVerb = "import";
constexpr long kLowestSpeed = 10;
constexpr long kHighestSpeed = 655;  // the rate (speed x 100 Hz) fits 16 bits
constexpr long kDefaultSpeed = 220;
constexpr double kPitchGoalCents = 5;
constexpr double kNoteLimitCents = 10;  // a note further off is named in a warning
constexpr size_t kNotesNamed = 8;
constexpr double kLengthGoal = 0.005;  // a pass within 0.5 % of the original's

void warn(const std::string& text) {
  report(kVerb, "warning: " + text);
}

std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", s);
  return buf;
}

std::string percent_text(double ratio) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+.2f %%", (ratio - 1) * 100);
  return buf;
}

std::string list(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) {
    out += (out.empty() ? "" : ", ") + s;
  }
  return out;
}

// "a,b,c,d": 1 to 4 distinct channel numbers from 1 to `channels`, returned 0-based.
std::optional<std::vector<int>> parse_channels(const std::string& text, int channels,
                                               std::string* error) {
  std::vector<int> out;
  std::stringstream s(text);
  for (std::string item; std::getline(s, item, ',');) {
    const auto n = parse_number("--channels", item, 1, channels, error);
    if (!n) {
      return std::nullopt;
    }
    if (std::find(out.begin(), out.end(), *n - 1) != out.end()) {
      *error = "--channels names channel " + item + " twice";
      return std::nullopt;
    }
    out.push_back(static_cast<int>(*n - 1));
  }
  if (out.empty() || out.size() > import::kMaxChosenChannels || text.back() == ',') {
    *error = "--channels takes one to four channel numbers, such as 1,2,3,5";
    return std::nullopt;
  }
  return out;
}

std::string sample_label(const import::TrackerSong& song, int index) {
  const std::string& name = song.samples[static_cast<size_t>(index)].name;
  return std::to_string(index + 1) + (name.empty() ? "" : " '" + printable(name) + "'");
}

// libxmp's note name of a pitch (kBasePitch is C-5), to the nearest semitone.
std::string note_name(long key) {
  static constexpr const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                           "F#", "G-", "G#", "A-", "A#", "B-"};
  const long semitone = std::lround(static_cast<double>(key) / 1000);
  const long octave = semitone >= 0 ? semitone / 12 : (semitone - 11) / 12;
  return kNames[semitone - 12 * octave] + std::to_string(octave);
}

// A warning for each note the driver plays more than kNoteLimitCents off, naming the note
// and its sample: the worst first, then how many more.
void warn_off_notes(const import::TrackerSong& song, const import::PitchPlan& plan) {
  const std::vector<std::pair<int, long>> off = plan.notes_off(kNoteLimitCents);
  for (size_t i = 0; i < off.size() && i < kNotesNamed; ++i) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " %+.1f cents", plan.choices.at(off[i]).error_cents);
    warn("note " + note_name(off[i].second) + " of sample " + sample_label(song, off[i].first) +
         buf);
  }
  if (off.size() > kNotesNamed) {
    warn(std::to_string(off.size() - kNotesNamed) + " more notes over " +
         std::to_string(static_cast<int>(kNoteLimitCents)) + " cents off");
  }
}

// Which of a module's subsongs was converted, and how long each plays as libxmp measures it.
void print_subsongs(const import::TrackerModule& module, int converted) {
  std::string each;
  for (int k = 0; k < module.subsongs(); ++k) {
    each += (k == 0 ? "" : ", ") + std::to_string(k + 1) + ": " +
            seconds_text(module.subsong_seconds(k));
  }
  std::printf("subsongs: %d in the module, subsong %d converted (--subsong N takes another): %s\n",
              module.subsongs(), converted, each.c_str());
}

// One line for the whole fold, one for each channel with notes.
void print_fold(const std::vector<import::ChannelNotes>& folded) {
  import::ChannelNotes all;
  int with_notes = 0;
  for (const import::ChannelNotes& n : folded) {
    all.notes += n.notes;
    all.kept += n.kept;
    all.cut_short += n.cut_short;
    all.dropped += n.dropped;
    with_notes += n.notes > 0 ? 1 : 0;
  }
  std::printf(
      "voices: %d channels with notes folded into the driver's %d: %d of %d notes kept, "
      "%d cut short, %d dropped\n",
      with_notes, import::kMaxChosenChannels, all.kept, all.notes, all.cut_short, all.dropped);
  for (size_t ch = 0; ch < folded.size(); ++ch) {
    const import::ChannelNotes& n = folded[ch];
    if (n.notes > 0) {
      std::printf("  channel %zu: %d notes, %d kept, %d cut short, %d dropped\n", ch + 1, n.notes,
                  n.kept, n.cut_short, n.dropped);
    }
  }
}

}  // namespace

int verb_import(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o", "--speed", "--channels", "--subsong"}, {}, &error);
  if (!parsed || parsed->positional.size() != 1 || !parsed->has("-o")) {
    return usage_error(kVerb, parsed ? "give one module and -o SAXOPHO.STM" : error);
  }
  const auto speed =
      parse_number("--speed", parsed->value("--speed", std::to_string(kDefaultSpeed)), kLowestSpeed,
                   kHighestSpeed, &error);
  if (!speed) {
    return usage_error(kVerb, error);
  }
  const std::string& in = parsed->positional[0];
  const std::string shown = printable(in);
  const auto bytes = toolfiles::read_input_file(in, &error);
  if (!bytes) {
    return failure(kVerb, printable(error));
  }
  const auto module = import::TrackerModule::load(*bytes, &error);
  if (!module) {
    return failure(kVerb, shown + ": " + error);
  }
  const std::string format = module->format_name();
  const int channels = module->channels();
  const std::string described = printable(format) + " with " + std::to_string(channels) +
                                " channel" + (channels == 1 ? "" : "s");

  const int subsongs = module->subsongs();
  const auto subsong =
      parse_number("--subsong", parsed->value("--subsong", "1"), 1, subsongs, &error);
  if (!subsong) {
    return usage_error(kVerb, shown + ": " + described + ", " + std::to_string(subsongs) +
                                  (subsongs == 1 ? " song" : " subsongs") + ": " + error);
  }

  std::vector<int> chosen;
  if (parsed->has("--channels")) {
    const auto picked = parse_channels(parsed->value("--channels"), channels, &error);
    if (!picked) {
      return usage_error(kVerb, shown + ": " + described + ": " + error);
    }
    chosen = *picked;
  } else {
    chosen = module->channels_with_notes();
    if (chosen.size() > import::kMaxChosenChannels) {
      chosen.clear();  // folded
    }
  }

  const import::Conversion c =
      import::convert_module(*module, chosen, static_cast<uint16_t>(*speed * 100),
                             import::kLongestPassSeconds, static_cast<int>(*subsong - 1));
  switch (c.outcome) {
    case import::Conversion::Outcome::kDone:
      break;
    case import::Conversion::Outcome::kNoRows:
      return failure(kVerb, shown + ": " + described + " whose song plays no rows");
    case import::Conversion::Outcome::kTooManySamples:
      return failure(kVerb, shown + ": " + described + ": " + std::to_string(c.samples_with_notes) +
                                " samples play notes; the driver has " +
                                std::to_string(drv::kInstrumentCount) + " instruments");
    case import::Conversion::Outcome::kDoesNotFit:
      return failure(kVerb, shown + ": " + described + ": its samples do not fit the " +
                                std::to_string(drv::kInstrumentCount) + " instruments and " +
                                std::to_string(drv::kMaxModuleBytes) +
                                " bytes of the driver's modules");
  }
  const import::TrackerSong& song = c.song;
  const import::PitchPlan& plan = c.plan;
  const import::DriverSong& converted = c.module;
  const double pass_seconds = c.pass_seconds;
  const double original_seconds = c.original_seconds;

  if (!song.dropped.empty()) {
    std::vector<std::string> items;
    for (const auto& [name, count] : song.dropped) {
      items.push_back(name + " (" + std::to_string(count) + "x)");
    }
    warn("effects the driver does not play, dropped: " + list(items));
  }
  std::vector<std::string> shortened;
  for (const import::SampleCopy& copy : plan.copies) {
    const std::string label = sample_label(song, copy.sample);
    if (copy.shortened && std::find(shortened.begin(), shortened.end(), label) == shortened.end()) {
      shortened.push_back(label);
    }
  }
  if (!shortened.empty()) {
    warn("samples resampled down to fit the driver's " + std::to_string(drv::kMaxSampleBytes) +
         " bytes a sample and " + std::to_string(drv::kMaxModuleBytes) +
         " bytes a module: " + list(shortened));
  }
  if (!plan.rate_kept.empty()) {
    std::vector<std::string> traded;
    for (const auto& [sample, kept] : plan.rate_kept) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " at %.0f %% of its rate", kept * 100);
      traded.push_back(sample_label(song, sample) + buf);
    }
    report(kVerb, "traded length and rate for pitch, short of room: " + list(traded));
  }
  if (plan.worst_error_cents > kPitchGoalCents) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "notes are up to %.1f cents off their pitch: tuning them closer takes more "
                  "copies of their samples than the driver's %d instruments and %u bytes hold",
                  plan.worst_error_cents, drv::kInstrumentCount, drv::kMaxModuleBytes);
    warn(buf);
  }
  warn_off_notes(song, plan);
  if (song.cut) {
    warn("the song plays on for over an hour, or for more rows than are kept of it; its first " +
         seconds_text(song.seconds) + " are converted");
  }
  if (converted.too_long) {
    warn("the driver's order list holds " + std::to_string(drv::kOrderListEntries - 1) +
         " positions of " + std::to_string(drv::kMaxPatterns) +
         " patterns: the song is cut after " + seconds_text(converted.seconds_kept) + " of " +
         seconds_text(song.seconds));
  }
  if (converted.effects_given_way > 0) {
    warn(std::to_string(converted.effects_given_way) +
         " slides left out where the tempo or a pattern's end needed their effect slot");
  }
  if (original_seconds > 0 && std::abs(pass_seconds / original_seconds - 1) > kLengthGoal) {
    warn("the driver cannot keep the original's pace: one pass is " +
         percent_text(pass_seconds / original_seconds) + " off");
  }

  if (!toolfiles::write_output_file(parsed->value("-o"), converted.module, &error)) {
    return failure(kVerb, printable(error));
  }
  std::printf("%s: %s; %d instruments, %d patterns, %d positions\n",
              printable(parsed->value("-o")).c_str(), described.c_str(),
              static_cast<int>(plan.copies.size()), converted.patterns, converted.positions);
  if (subsongs > 1) {
    print_subsongs(*module, static_cast<int>(*subsong));
  }
  if (!c.folded.empty()) {
    print_fold(c.folded);
  }
  std::printf("one pass: %s through the driver at speed %ld (%.0f Hz), %s the original (%s)\n",
              seconds_text(pass_seconds).c_str(), *speed, c.interrupt_hz,
              seconds_text(original_seconds).c_str(),
              original_seconds > 0 ? percent_text(pass_seconds / original_seconds).c_str() : "-");
  return 0;
}

}  // namespace vxtool
