#include "music/driver/module_writer.h"

#include <algorithm>

namespace music::driver {
namespace {

void put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::vector<uint8_t> module_header(std::string_view song_name, uint8_t initial_tempo,
                                   size_t patterns, std::span<const uint8_t> order) {
  std::vector<uint8_t> m(kPatternsOffset, 0);
  std::copy_n(song_name.begin(), std::min<size_t>(song_name.size(), kSongNameBytes),
              m.begin() + kSongNameOffset);
  std::copy_n(kTrackerTag, sizeof kTrackerTag - 1, m.begin() + kTrackerTagOffset);
  m[kFileMarkOffset] = kFileMark;
  m[kFileTypeOffset] = kModuleFileType;
  m[kVersionOffset] = kVersionMajor;
  m[kVersionOffset + 1] = kVersionMinor;
  m[kInitialTempoOffset] = initial_tempo;
  m[kPatternCountOffset] = static_cast<uint8_t>(patterns);
  m[kGlobalVolumeOffset] = kMaxVolume;
  std::fill_n(m.begin() + kOrderListOffset, kOrderListEntries, kOrderEnd);
  std::copy_n(order.begin(), std::min<size_t>(order.size(), kOrderListEntries),
              m.begin() + kOrderListOffset);
  return m;
}

void put_instrument(std::vector<uint8_t>& module, size_t index, const InstrumentRecord& record) {
  const size_t r = kInstrumentsOffset + kInstrumentRecordBytes * index;
  std::copy_n(record.name.begin(), std::min<size_t>(record.name.size(), kInstrumentNameBytes),
              module.begin() + static_cast<std::ptrdiff_t>(r));
  if (record.position) {
    put16(module, r + kInstrumentPositionField, *record.position);
  }
  put16(module, r + kInstrumentLengthField, record.length);
  put16(module, r + kInstrumentLoopStartField, record.loop_start);
  put16(module, r + kInstrumentLoopEndField, record.loop_end);
  module[r + kInstrumentVolumeField] = record.volume;
  put16(module, r + kInstrumentC2SpeedField, record.c2_speed);
}

void put_entry(std::vector<uint8_t>& module, uint32_t pattern, uint32_t row, uint32_t channel,
               const PatternEntry& entry) {
  const auto bytes = encode_entry(entry);
  std::copy(bytes.begin(), bytes.end(), module.begin() + entry_offset(pattern, row, channel));
}

uint16_t append_sample(std::vector<uint8_t>& module, std::span<const uint8_t> bytes) {
  const auto paragraph = static_cast<uint16_t>(module.size() / kSampleAlignment);
  module.insert(module.end(), bytes.begin(), bytes.end());
  module.resize((module.size() + kSampleAlignment - 1) / kSampleAlignment * kSampleAlignment, 0);
  return paragraph;
}

}  // namespace music::driver
