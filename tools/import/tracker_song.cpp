#include "tools/import/tracker_song.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

#include "tools/import/tracker_tuning.h"

namespace import {
namespace {

// libxmp gives every format's effects one numbering, its own (the effect type of an event).
enum XmpEffect : uint8_t {
  kArpeggio = 0x00,
  kPortaUp = 0x01,
  kPortaDown = 0x02,
  kTonePorta = 0x03,
  kVibrato = 0x04,
  kTonePortaVolumeSlide = 0x05,
  kVibratoVolumeSlide = 0x06,
  kTremolo = 0x07,
  kSetPan = 0x08,
  kOffset = 0x09,
  kVolumeSlide = 0x0A,
  kJump = 0x0B,
  kSetVolume = 0x0C,
  kBreak = 0x0D,
  kExtended = 0x0E,  // the parameter's high nibble says which
  kSpeed = 0x0F,
  kGlobalVolume = 0x10,
  kGlobalVolumeSlide = 0x11,
  kKeyOff = 0x14,
  kEnvelopePosition = 0x15,
  kPanSlide = 0x19,
  kMultiRetrigger = 0x1B,
  kTremor = 0x1D,
  kExtraFinePorta = 0x21,
  kPersistentTonePorta = 0x7A,
  kChannelVolume = 0x80,
  kChannelVolumeSlide = 0x81,
  kChannelFineVolumeSlide = 0x82,
  kInstrumentFunction = 0x83,
  kFilterCutoff = 0x84,
  kFilterResonance = 0x85,
  kItTempo = 0x87,
  kRowDelay = 0x88,
  kItPanSlide = 0x89,
  kPanbrello = 0x8A,
  kPanbrelloWaveform = 0x8B,
  kHighOffset = 0x8C,
  kSurround = 0x8D,
  kItBreak = 0x8E,
  kS3mSpeed = 0xA3,
  kVolumeSlide2 = 0xA4,
  kFineVolumeSlide = 0xA5,
  kFinetune = 0xA6,
  kS3mTempo = 0xAB,
  kFineVibrato = 0xAC,
  kFineVolumeSlideUp = 0xAD,
  kFineVolumeSlideDown = 0xAE,
  kFinePortaUp = 0xAF,
  kFinePortaDown = 0xB0,
  kPatternDelay = 0xB3,
  kS3mArpeggio = 0xB4,
  kPanSlideNoMemory = 0xB5,
  kVolumeColumnSlideUp = 0xC0,
  kVolumeColumnSlideDown = 0xC1,
  kVolumeColumnFineUp = 0xC2,
  kVolumeColumnFineDown = 0xC3,
};

// The extended effects (kExtended), by the parameter's high nibble.
enum XmpExtended : uint8_t {
  kFilter = 0x0,
  kFinePortaUpE = 0x1,
  kFinePortaDownE = 0x2,
  kGlissando = 0x3,
  kVibratoWaveform = 0x4,
  kFinetuneE = 0x5,
  kPatternLoop = 0x6,
  kTremoloWaveform = 0x7,
  kSetPanE = 0x8,
  kRetrigger = 0x9,
  kFineVolumeUp = 0xA,
  kFineVolumeDown = 0xB,
  kNoteCut = 0xC,
  kNoteDelay = 0xD,
  kPatternDelayE = 0xE,
  kInvertLoop = 0xF,
};

// libxmp's notes: 1..120 a key (61 = C of octave 5, the base), above 128 key off and cut.
constexpr int kLastKey = 120;
// libxmp's periods (times 4096) stand for pitches on one scale: 13,696 at note 0.
constexpr double kPeriodAtNote0 = 13696.0 * 4096.0;
// A sample plays its base note at 8,363 bytes a second; in the Amiga's formats (MOD and
// its kin), at the PAL Amiga's clock divided by period 428.
constexpr double kBaseHz = 8363.0;
constexpr double kAmigaBaseHz = 3546895.0 / 428.0;
constexpr int kWalkRate = 8000;  // libxmp's output rate while walking: only time matters
// Channels times rows kept of a walk at most (some 100 MB): a hostile song of many channels
// and very short rows is cut there.
constexpr size_t kMostRecordedChannelRows = size_t{2} << 20;
constexpr uint32_t kLostMark = 0x10000;

// What an effect does to the conversion.
enum class Kind {
  kFlow,
  kVolume,
  kPitchSlide,
  kTonePorta,
  kArpeggio,
  kNoteDelay,
  kSilent,
  kDropped
};

struct Classified {
  Kind kind;
  const char* name;  // for the warning, when dropped
};

Classified classify(uint8_t type, uint8_t parameter) {
  switch (type) {
    case kArpeggio:
    case kS3mArpeggio:
      return {parameter != 0 ? Kind::kArpeggio : Kind::kSilent, "arpeggio"};
    case kPortaUp:
    case kPortaDown:
    case kFinePortaUp:
    case kFinePortaDown:
    case kExtraFinePorta:
      return {Kind::kPitchSlide, "portamento"};
    case kTonePorta:
    case kTonePortaVolumeSlide:
    case kPersistentTonePorta:
      return {Kind::kTonePorta, "tone portamento"};
    case kVibrato:
    case kFineVibrato:
      return {Kind::kDropped, "vibrato"};
    case kVibratoVolumeSlide:
      return {Kind::kDropped, "vibrato (its volume slide is kept)"};
    case kTremolo:
      return {Kind::kDropped, "tremolo"};
    case kTremor:
      return {Kind::kDropped, "tremor"};
    case kOffset:
    case kHighOffset:
      return {Kind::kDropped, "sample offset"};
    case kMultiRetrigger:
      return {Kind::kDropped, "retrigger"};
    case kEnvelopePosition:
      return {Kind::kDropped, "envelope position"};
    case kInstrumentFunction:
      return {Kind::kDropped, "instrument function"};
    case kFilterCutoff:
    case kFilterResonance:
      return {Kind::kDropped, "filter"};
    case kSetPan:
    case kPanSlide:
    case kItPanSlide:
    case kPanbrello:
    case kPanbrelloWaveform:
    case kSurround:
    case kPanSlideNoMemory:
      return {Kind::kSilent, "panning"};  // one mono channel: nothing to pan
    case kVolumeSlide:
    case kSetVolume:
    case kGlobalVolume:
    case kGlobalVolumeSlide:
    case kKeyOff:
    case kChannelVolume:
    case kChannelVolumeSlide:
    case kChannelFineVolumeSlide:
    case kVolumeSlide2:
    case kFineVolumeSlide:
    case kFineVolumeSlideUp:
    case kFineVolumeSlideDown:
    case kVolumeColumnSlideUp:
    case kVolumeColumnSlideDown:
    case kVolumeColumnFineUp:
    case kVolumeColumnFineDown:
      return {Kind::kVolume, "volume"};
    case kJump:
    case kBreak:
    case kItBreak:
    case kSpeed:
    case kS3mSpeed:
    case kS3mTempo:
    case kItTempo:
    case kRowDelay:
    case kPatternDelay:
      return {Kind::kFlow, "flow"};
    case kFinetune:
      return {Kind::kSilent, "finetune"};  // the pitch of the notes it tunes is measured
    case kExtended:
      switch (parameter >> 4) {
        case kFinePortaUpE:
        case kFinePortaDownE:
          return {Kind::kPitchSlide, "fine portamento"};
        case kFineVolumeUp:
        case kFineVolumeDown:
          return {Kind::kVolume, "fine volume slide"};
        case kPatternLoop:
        case kPatternDelayE:
          return {Kind::kFlow, "flow"};
        case kFinetuneE:
        case kSetPanE:
          return {Kind::kSilent, "finetune"};
        case kNoteCut:
          return {Kind::kVolume, "note cut"};
        case kNoteDelay:
          return {Kind::kNoteDelay, "note delay (the note starts with its row)"};
        case kRetrigger:
          return {Kind::kDropped, "retrigger"};
        case kFilter:
          return {Kind::kDropped, "filter"};
        case kGlissando:
          return {Kind::kDropped, "glissando"};
        case kVibratoWaveform:
          return {Kind::kSilent, "vibrato waveform"};
        case kTremoloWaveform:
          return {Kind::kSilent, "tremolo waveform"};
        case kInvertLoop:
          return {Kind::kDropped, "invert loop"};
        default:
          break;
      }
      break;
    default:
      break;
  }
  return {Kind::kDropped, nullptr};
}

std::string effect_name(uint8_t type, uint8_t parameter) {
  const Classified c = classify(type, parameter);
  if (c.name != nullptr) {
    return c.name;
  }
  std::ostringstream s;
  s << "effect " << std::hex << std::uppercase << int(type);
  return s.str();
}

bool is_row_delay(uint8_t type, uint8_t parameter) {
  return type == kRowDelay || type == kPatternDelay ||
         (type == kExtended && (parameter >> 4) == kPatternDelayE);
}

// The MOD loader names a module "<tracker> <tag>", the tag being the four bytes that
// say how many channels it has.
bool is_amiga_tag(const std::string& tag) {
  static const std::set<std::string> kTags = {"M.K.", "M!K!", "M&K!", "N.T.", "CD61",
                                              "CD81", "TDZ4", "FA04", "FA06", "FA08",
                                              "NSMS", "FLT4", "FLT8", "EXO4", "EXO8"};
  if (kTags.count(tag) != 0) {
    return true;
  }
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return tag.size() == 4 && ((digit(tag[0]) && tag.substr(1) == "CHN") ||
                             (digit(tag[0]) && digit(tag[1]) && tag.substr(2) == "CH"));
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string w; s >> w;) {
    out.push_back(w);
  }
  return out;
}

bool amiga_format(const std::string& type) {
  const std::vector<std::string> w = words(type);
  if (!w.empty() && is_amiga_tag(w.back())) {
    return true;
  }
  for (const char* kin :
       {"Soundtracker", "Noisetracker", "Protracker", "Startrekker", "Mod's Grave"}) {
    if (type.find(kin) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TrackerFamily family_of(const std::string& type) {
  const std::vector<std::string> w = words(type);
  if (amiga_format(type)) {
    return TrackerFamily::kAmiga;
  }
  if (std::find(w.begin(), w.end(), "S3M") != w.end()) {
    return TrackerFamily::kScreamTracker3;
  }
  if (std::find(w.begin(), w.end(), "XM") != w.end()) {
    return TrackerFamily::kFastTracker2;
  }
  return TrackerFamily::kOther;
}

// The pitch the note's own tracker plays it at, where it differs from libxmp's measure by
// its rounding alone; else libxmp's.
double note_pitch(const xmp_module* mod, TrackerFamily family, const xmp_event& e,
                  const xmp_channel_info& ci, double measured) {
  const int key = e.note - 1;
  if (ci.instrument >= mod->ins || key < 0 || key >= XMP_MAX_KEYS) {
    return measured;
  }
  const xmp_instrument& instrument = mod->xxi[ci.instrument];
  const int sub = instrument.map[key].ins;
  if (sub >= instrument.nsm || instrument.sub == nullptr) {
    return measured;
  }
  const std::optional<double> tuned = tracker_pitch(
      family, key, instrument.map[key].xpo + instrument.sub[sub].xpo, instrument.sub[sub].fin);
  constexpr double kRoundingOnly = 0.08;  // semitones: more is another effect at work
  return tuned && std::abs(*tuned - measured) < kRoundingOnly ? *tuned : measured;
}

xmp_context ctx(void* p) {
  return static_cast<xmp_context>(p);
}

const xmp_event* event_at(const xmp_module* mod, int pattern, int row, int channel) {
  if (pattern < 0 || pattern >= mod->pat || mod->xxp[pattern] == nullptr || channel >= mod->chn) {
    return nullptr;
  }
  const xmp_pattern* p = mod->xxp[pattern];
  if (row < 0 || row >= p->rows) {
    return nullptr;
  }
  const int track = p->index[channel];
  if (track < 0 || track >= mod->trk || mod->xxt[track] == nullptr ||
      row >= mod->xxt[track]->rows) {
    return nullptr;
  }
  return &mod->xxt[track]->event[row];
}

double pitch_of_period(unsigned period) {
  return period == 0 ? 0 : 12.0 * std::log2(kPeriodAtNote0 / period);
}

TrackerSample read_sample(const xmp_sample& s) {
  TrackerSample out;
  out.name.assign(s.name, strnlen(s.name, sizeof s.name));
  out.sixteen_bit = (s.flg & XMP_SAMPLE_16BIT) != 0;
  const int length = s.data != nullptr ? std::max(s.len, 0) : 0;
  out.frames.resize(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    out.frames[static_cast<size_t>(i)] =
        out.sixteen_bit ? reinterpret_cast<const int16_t*>(s.data)[i] / 32768.0f
                        : static_cast<int8_t>(s.data[i]) / 128.0f;
  }
  const bool loops =
      (s.flg & XMP_SAMPLE_LOOP) != 0 && s.lps >= 0 && s.lpe > s.lps + 1 && s.lpe <= length;
  if (loops) {
    out.loop_start = s.lps;
    out.loop_end = s.lpe;
    if ((s.flg & XMP_SAMPLE_LOOP_BIDIR) != 0) {
      // Forward, then back without repeating either end: one forward loop twice as long.
      out.frames.resize(static_cast<size_t>(s.lpe));
      for (int i = s.lpe - 2; i > s.lps; --i) {
        out.frames.push_back(out.frames[static_cast<size_t>(i)]);
      }
      out.loop_end = static_cast<int>(out.frames.size());
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<TrackerModule> TrackerModule::load(const std::vector<uint8_t>& bytes,
                                                   std::string* error) {
  xmp_context c = xmp_create_context();
  const int status =
      bytes.empty() ? -XMP_ERROR_FORMAT
                    : xmp_load_module_from_memory(c, bytes.data(), static_cast<long>(bytes.size()));
  if (status != 0) {
    xmp_free_context(c);
    switch (-status) {
      case XMP_ERROR_FORMAT:
        *error = "not a module of a format libxmp knows";
        break;
      case XMP_ERROR_DEPACK:
        *error = "a packed module that libxmp cannot unpack";
        break;
      default:
        *error = "a module libxmp cannot load (damaged or cut short)";
        break;
    }
    return nullptr;
  }
  return std::unique_ptr<TrackerModule>(new TrackerModule(c));
}

TrackerModule::TrackerModule(void* context) : context_(context) {}

TrackerModule::~TrackerModule() {
  xmp_release_module(ctx(context_));
  xmp_free_context(ctx(context_));
}

std::string TrackerModule::type() const {
  xmp_module_info info;
  xmp_get_module_info(ctx(context_), &info);
  return std::string(info.mod->type, strnlen(info.mod->type, sizeof info.mod->type));
}

std::string TrackerModule::format_name() const {
  const std::string t = type();
  const std::vector<std::string> w = words(t);
  const auto has_word = [&w](const char* word) {
    return std::find(w.begin(), w.end(), word) != w.end();
  };
  if (amiga_format(t)) {
    return "a MOD module";
  }
  if (has_word("XM")) {
    return "an XM module";
  }
  if (has_word("S3M")) {
    return "an S3M module";
  }
  if (has_word("IT") || t.find("Impulse Tracker") != std::string::npos) {
    return "an IT module";
  }
  return "a module (" + t + ")";
}

int TrackerModule::channels() const {
  xmp_module_info info;
  xmp_get_module_info(ctx(context_), &info);
  return info.mod->chn;
}

std::vector<int> TrackerModule::channels_with_notes() const {
  xmp_module_info info;
  xmp_get_module_info(ctx(context_), &info);
  const xmp_module* mod = info.mod;
  std::set<int> channels;
  for (int k = 0; k < mod->len && k < XMP_MAX_MOD_LENGTH; ++k) {
    const int pattern = mod->xxo[k];
    if (pattern >= mod->pat || mod->xxp[pattern] == nullptr) {
      continue;  // a marker between sections, or the end
    }
    for (int ch = 0; ch < mod->chn; ++ch) {
      for (int row = 0; row < mod->xxp[pattern]->rows; ++row) {
        const xmp_event* e = event_at(mod, pattern, row, ch);
        if (e != nullptr && e->note >= 1 && e->note <= kLastKey) {
          channels.insert(ch);
          break;
        }
      }
    }
  }
  return {channels.begin(), channels.end()};
}

int TrackerModule::subsongs() const {
  xmp_module_info info;
  xmp_get_module_info(ctx(context_), &info);
  return std::max(info.num_sequences, 1);
}

double TrackerModule::subsong_seconds(int subsong) const {
  xmp_module_info info;
  xmp_get_module_info(ctx(context_), &info);
  if (subsong < 0 || subsong >= info.num_sequences || info.seq_data == nullptr) {
    return 0;
  }
  return info.seq_data[subsong].duration / 1000.0;
}

TrackerSong TrackerModule::play(double longest_seconds, int subsong) {
  xmp_context c = ctx(context_);
  xmp_module_info info;
  xmp_get_module_info(c, &info);
  const xmp_module* mod = info.mod;

  TrackerSong song;
  song.title.assign(mod->name, strnlen(mod->name, sizeof mod->name));
  const TrackerFamily family = family_of(type());
  song.base_hz = family == TrackerFamily::kAmiga ? kAmigaBaseHz : kBaseHz;
  for (int i = 0; i < mod->smp; ++i) {
    song.samples.push_back(read_sample(mod->xxs[i]));
  }
  const int channels = std::clamp(mod->chn, 0, XMP_MAX_CHANNELS);
  const size_t most_rows = kMostRecordedChannelRows / static_cast<size_t>(std::max(channels, 1));

  if (xmp_start_player(c, kWalkRate, XMP_FORMAT_8BIT | XMP_FORMAT_MONO) != 0) {
    return song;
  }
  // Another subsong starts at its entry point; libxmp then loops within it.
  if (subsong > 0 && subsong < info.num_sequences && info.seq_data != nullptr) {
    xmp_set_position(c, info.seq_data[subsong].entry_point);
  }
  xmp_frame_info fi;
  PlayedRow* current = nullptr;
  bool row_delay = false;
  for (;;) {
    if (xmp_play_frame(c) != 0) {
      break;
    }
    xmp_get_frame_info(c, &fi);
    if (fi.loop_count > 0) {
      break;  // the song has come round: one pass is complete
    }
    if (song.seconds >= longest_seconds) {
      song.cut = true;
      break;
    }
    const double frame_seconds = fi.frame_time / 1e6;
    const bool same_row = current != nullptr && current->position == fi.pos &&
                          current->row == fi.row && current->pattern == fi.pattern;
    if (fi.frame == 0 && !(same_row && row_delay)) {
      if (song.rows.size() >= most_rows) {
        song.cut = true;
        break;
      }
      // A new row: what its events say, and the state after its first tick.
      song.rows.emplace_back();
      current = &song.rows.back();
      current->position = fi.pos;
      current->pattern = fi.pattern;
      current->row = fi.row;
      current->all.resize(static_cast<size_t>(channels));
      row_delay = false;
      for (int ch = 0; ch < channels; ++ch) {
        const xmp_event* e = event_at(mod, fi.pattern, fi.row, ch);
        if (e != nullptr && (is_row_delay(e->fxt, e->fxp) || is_row_delay(e->f2t, e->f2p))) {
          row_delay = true;
        }
      }
      for (int ch = 0; ch < channels; ++ch) {
        RowChannel& rc = current->all[static_cast<size_t>(ch)];
        const xmp_channel_info& ci = fi.channel_info[ch];
        rc.sample = ci.sample < mod->smp ? ci.sample : -1;
        rc.pitch_start = pitch_of_period(ci.period);
        rc.volume_start = std::min<int>(ci.volume, 64);
        const xmp_event* e = event_at(mod, fi.pattern, fi.row, ch);
        if (e == nullptr) {
          continue;
        }
        bool tone_porta = false;
        size_t lost = 0;
        for (const auto& [type, parameter] :
             {std::pair{e->fxt, e->fxp}, std::pair{e->f2t, e->f2p}}) {
          if (type == 0 && parameter == 0) {
            continue;
          }
          const Classified what = classify(type, parameter);
          switch (what.kind) {
            case Kind::kPitchSlide:
              rc.pitch_slide = true;
              break;
            case Kind::kTonePorta:
              rc.pitch_slide = true;
              tone_porta = true;
              break;
            case Kind::kArpeggio:
              rc.arpeggio = parameter;
              break;
            case Kind::kNoteDelay:
            case Kind::kDropped:
              rc.lost[lost++] = lost_effect(type, parameter);
              break;
            default:
              break;
          }
        }
        rc.trigger = e->note >= 1 && e->note <= kLastKey && !tone_porta && rc.sample >= 0;
        if (rc.trigger) {
          rc.pitch_start = note_pitch(mod, family, *e, ci, rc.pitch_start);
        }
      }
    }
    if (current == nullptr) {
      continue;  // a tick before the first row: none is played
    }
    song.seconds += frame_seconds;
    current->seconds += frame_seconds;
    for (int ch = 0; ch < channels; ++ch) {
      const xmp_channel_info& ci = fi.channel_info[ch];
      RowChannel& rc = current->all[static_cast<size_t>(ch)];
      rc.pitch_end = pitch_of_period(ci.period);
      rc.volume_end = std::min<int>(ci.volume, 64);
    }
  }
  xmp_end_player(c);
  return song;
}

uint32_t lost_effect(uint8_t type, uint8_t parameter) {
  return kLostMark | static_cast<uint32_t>(type) << 8 | parameter;
}

std::string lost_effect_name(uint32_t packed) {
  return effect_name(static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed));
}

void count_lost_effects(TrackerSong& song) {
  for (const PlayedRow& row : song.rows) {
    for (const RowChannel& rc : row.channels) {
      for (const uint32_t lost : rc.lost) {
        if (lost != 0) {
          ++song.dropped[lost_effect_name(lost)];
        }
      }
    }
  }
}

void pick_channels(TrackerSong& song, const std::vector<int>& chosen) {
  for (PlayedRow& row : song.rows) {
    for (size_t k = 0; k < kMaxChosenChannels; ++k) {
      const int ch = k < chosen.size() ? chosen[k] : -1;
      row.channels[k] = ch >= 0 && static_cast<size_t>(ch) < row.all.size()
                            ? row.all[static_cast<size_t>(ch)]
                            : RowChannel{};
    }
    row.all = {};
  }
  count_lost_effects(song);
}

}  // namespace import
