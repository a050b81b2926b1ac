#pragma once
// The module as the driver reads it, straight from the real-mode memory image: a 48-byte
// header, 31 instrument records of 32 bytes from 30h, the 128-byte order list at 410h,
// patterns of 64 rows x 4 channels x 4 bytes from 490h, then the samples of instruments 1
// to 31 one after the other, each padded to a multiple of 16 bytes. Only the pattern count,
// the instrument lengths, loops and default volumes, the order list and the patterns are
// read; nothing is validated.
//
// Every read goes through segment:offset in the memory image, so a module that points
// past its own end reads whatever memory lies behind it and never leaves the image.

#include <array>
#include <cstdint>

#include "platform/real_memory.h"

namespace music::driver {

// Header. Only the pattern count is read; a writer fills the rest as the format has it, for
// other tools: the song name, the tag "!Scream!", 1Ah, file type 2, version 2.21, the
// initial tempo and the global volume.
inline constexpr uint32_t kSongNameOffset = 0x00;
inline constexpr uint32_t kSongNameBytes = 20;
inline constexpr uint32_t kTrackerTagOffset = 0x14;
inline constexpr char kTrackerTag[] = "!Scream!";
inline constexpr uint32_t kFileMarkOffset = 0x1C;  // holds 1Ah
inline constexpr uint32_t kFileTypeOffset = 0x1D;  // holds 2, a module
inline constexpr uint32_t kVersionOffset = 0x1E;   // major, minor
inline constexpr uint32_t kInitialTempoOffset = 0x20;
inline constexpr uint32_t kPatternCountOffset = 0x21;
inline constexpr uint32_t kGlobalVolumeOffset = 0x22;
inline constexpr uint8_t kFileMark = 0x1A;
inline constexpr uint8_t kModuleFileType = 2;
inline constexpr uint8_t kVersionMajor = 2;
inline constexpr uint8_t kVersionMinor = 21;
inline constexpr uint8_t kInitialTempo = 0x60;  // what the format's tracker writes

// Instrument records; the fields are offsets inside a record. Name, disk, position and C2
// speed are not read.
inline constexpr uint32_t kInstrumentsOffset = 0x30;
inline constexpr uint32_t kInstrumentRecordBytes = 0x20;
inline constexpr uint32_t kInstrumentNameBytes = 12;
inline constexpr uint32_t kInstrumentPositionField = 0x0E;  // the sample's paragraph in the file
inline constexpr uint32_t kInstrumentLengthField = 0x10;
inline constexpr uint32_t kInstrumentLoopStartField = 0x12;
inline constexpr uint32_t kInstrumentLoopEndField = 0x14;
inline constexpr uint32_t kInstrumentVolumeField = 0x16;
inline constexpr uint32_t kInstrumentC2SpeedField = 0x18;
// The C2 speed a writer records for other tools: the scale the driver plays every
// instrument on (note 20h at about 8,448 bytes a second).
inline constexpr uint16_t kStandardC2Speed = 8448;

inline constexpr uint32_t kOrderListOffset = 0x410;
inline constexpr uint32_t kOrderListEntries = 128;
inline constexpr uint32_t kPatternsOffset = 0x490;
inline constexpr uint32_t kPatternBytes = 0x400;
inline constexpr uint32_t kRowsPerPattern = 64;
inline constexpr uint32_t kRowBytes = 0x10;
inline constexpr uint32_t kChannelsPerRow = 4;
inline constexpr uint32_t kEntryBytes = 4;
inline constexpr uint8_t kOrderEnd = 99;  // an order entry that ends the song
// Pattern numbers an order list can name: every byte below the end marker.
inline constexpr uint32_t kMaxPatterns = kOrderEnd;
inline constexpr int kInstrumentCount = 31;
inline constexpr uint16_t kNoLoop = 0xFFFF;
inline constexpr uint8_t kMaxVolume = 64;

// What the reader reads of a module (four reads of FFF0h bytes from the member's first byte,
// on past its end), and the longest sample: positions inside a sample are 16-bit and its
// length rounded up to 16 must fit 16 bits.
inline constexpr uint32_t kModuleReads = 4;
inline constexpr uint32_t kModuleReadBytes = 0xFFF0;
inline constexpr uint32_t kMaxModuleBytes = kModuleReads * kModuleReadBytes;
inline constexpr uint32_t kMaxSampleBytes = 0xFFF0;
inline constexpr uint32_t kSampleAlignment = 16;

// Pattern entries: note byte (octave x 16 + semitone, octaves 0-4; FFh none), instrument x
// 8 + volume bits 0-2, volume bits 3-6 x 16 + effect, parameter.
inline constexpr uint8_t kNoNote = 0xFF;
inline constexpr int kNoteOctaves = 5;
inline constexpr int kSemitones = 12;
inline constexpr uint8_t kNoVolume = 65;  // any volume above 64 sets none
// Byte 1 of an entry with no instrument and volume bits 0-2 = 1 (an entry without a volume
// holds 65): such a note keeps the channel's volume instead of an instrument's default.
inline constexpr uint8_t kKeepVolumeByte1 = 0x01;

constexpr uint8_t note_byte(int octave, int semitone) {
  return static_cast<uint8_t>(octave * 16 + semitone);
}

// Effect numbers (the low nibble of entry byte 2); the others do nothing.
enum Effect : uint8_t {
  kEffectNone = 0,
  kEffectTempo = 1,           // A p: the tick length, p x k / 5 samples
  kEffectPositionJump = 2,    // B p: on to row 0 of order position p
  kEffectPatternBreak = 3,    // C: on to row 0 of the next order position
  kEffectVolumeSlide = 4,     // D: down by the low nibble, else up by the high, per effect tick
  kEffectPortamentoDown = 5,  // E p: period + 10 p per effect tick
  kEffectPortamentoUp = 6,    // F p: period - 10 p per effect tick
  kEffectArpeggio = 10,       // J xy
};

struct PatternEntry {
  uint8_t note = kNoNote;
  uint8_t instrument = 0;  // 1..31; 0 none
  uint8_t volume = kNoVolume;
  uint8_t effect = kEffectNone;
  uint8_t parameter = 0;
};

constexpr std::array<uint8_t, kEntryBytes> encode_entry(const PatternEntry& e) {
  return {e.note, static_cast<uint8_t>(e.instrument << 3 | (e.volume & 7)),
          static_cast<uint8_t>((e.volume >> 3) << 4 | (e.effect & 0x0F)), e.parameter};
}

// Where entry (row, channel) of pattern p lies in the module.
constexpr uint32_t entry_offset(uint32_t pattern, uint32_t row, uint32_t channel) {
  return kPatternsOffset + kPatternBytes * pattern + kRowBytes * row + kEntryBytes * channel;
}

struct Instrument {
  uint16_t sample = 0;  // segment of the sample's first byte (a 16-byte boundary)
  uint16_t length = 0;
  uint16_t loop_start = 0;
  uint16_t loop_end = kNoLoop;  // exclusive; kNoLoop = no loop
  uint8_t volume = 0;           // default volume, 0..64
};

// Entry i (1..31) is instrument i; entry 0 stays empty.
using InstrumentTable = std::array<Instrument, kInstrumentCount + 1>;

// A view of the module image at offset 0 of `segment`. Offsets are 32-bit (a module may
// span 262,080 bytes); the address is formed as segment:offset with a 16-bit segment, so
// it wraps inside the memory image.
class ModuleImage {
 public:
  ModuleImage(const platform::RealMemory& memory, uint16_t segment)
      : memory_(&memory), segment_(segment) {}

  uint8_t byte(uint32_t offset) const {
    return memory_->read8(static_cast<uint16_t>(segment_ + (offset >> 4)),
                          static_cast<uint16_t>(offset & 15));
  }
  uint16_t word(uint32_t offset) const {
    return static_cast<uint16_t>(byte(offset) | (byte(offset + 1) << 8));
  }
  uint16_t segment() const { return segment_; }

 private:
  const platform::RealMemory* memory_;
  uint16_t segment_;
};

// Whether order entry `index` ends the song: a 99, or an index past the list (no 99 met),
// which ends it as a 99 does.
inline bool order_ends(const ModuleImage& module, uint32_t index) {
  return index >= kOrderListEntries || module.byte(kOrderListOffset + index) == kOrderEnd;
}

// Where a module's parts lie as the driver takes them, in bytes from its start.
struct ModuleLayout {
  uint8_t patterns = 0;          // the header's count
  uint32_t patterns_end = 0;     // behind the last pattern: where the first sample is placed
  uint32_t samples_end = 0;      // behind the last sample, each on a paragraph boundary
  bool order_list_ends = false;  // a 99 stands within the order list's entries
};

// Told each instrument as build_instrument_table takes it, and then where the module's parts
// lie, for a tool that judges a module (`vxtool check`): an instrument's number (1-31), the
// entry, the record's default volume byte before it is held to 64, and where its sample lies,
// in bytes from the module's start.
class InstrumentObserver {
 public:
  virtual ~InstrumentObserver() = default;
  virtual void instrument(int /*number*/, const Instrument& /*entry*/, uint8_t /*volume_byte*/,
                          uint32_t /*sample_offset*/) {}
  virtual void laid_out(const ModuleLayout& /*layout*/) {}
};

// Walks the instrument records and places each sample behind the patterns. A default
// volume above 64 is taken as 64 (the volume table has rows 0..64 only).
InstrumentTable build_instrument_table(const ModuleImage& module,
                                       InstrumentObserver* observer = nullptr);

}  // namespace music::driver
