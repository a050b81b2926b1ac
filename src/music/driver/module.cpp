#include "music/driver/module.h"

namespace music::driver {

InstrumentTable build_instrument_table(const ModuleImage& module, InstrumentObserver* observer) {
  InstrumentTable table{};
  const uint32_t patterns = module.byte(kPatternCountOffset);
  // The sample area starts on a paragraph boundary: 490h + 400h x n is a multiple of 16.
  uint32_t placed = kPatternsOffset + kPatternBytes * patterns;  // bytes from the module's start
  ModuleLayout layout{static_cast<uint8_t>(patterns), placed, 0, false};
  uint16_t running = static_cast<uint16_t>(module.segment() + (placed >> 4));
  for (int i = 1; i <= kInstrumentCount; ++i) {
    const uint32_t record =
        kInstrumentsOffset + kInstrumentRecordBytes * static_cast<uint32_t>(i - 1);
    Instrument& entry = table[static_cast<size_t>(i)];
    entry.sample = running;
    entry.length = module.word(record + kInstrumentLengthField);
    entry.loop_start = module.word(record + kInstrumentLoopStartField);
    entry.loop_end = module.word(record + kInstrumentLoopEndField);
    const uint8_t volume = module.byte(record + kInstrumentVolumeField);
    entry.volume = volume > kMaxVolume ? kMaxVolume : volume;
    if (observer != nullptr) {
      observer->instrument(i, entry, volume, placed);
    }
    // The length rounded up to whole paragraphs (a length of 0 takes no space).
    const uint32_t paragraphs = (static_cast<uint32_t>(entry.length) + 15) >> 4;
    running = static_cast<uint16_t>(running + paragraphs);
    placed += paragraphs << 4;
  }
  if (observer != nullptr) {
    layout.samples_end = placed;
    for (uint32_t index = 0; index < kOrderListEntries && !layout.order_list_ends; ++index) {
      layout.order_list_ends = order_ends(module, index);
    }
    observer->laid_out(layout);
  }
  return table;
}

}  // namespace music::driver
