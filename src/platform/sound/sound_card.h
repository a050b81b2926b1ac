#pragma once
// The sound hardware behind the I/O ports, as one device that turns what the program
// writes into one unsigned 8-bit output level, the sample the host plays:
//  - converters on the printer ports' data registers 378h and 3BCh: a byte written is the
//    level;
//  - a SoundBlaster DSP at base 220h: 01h then 00h to 226h resets it, after which 22Ah
//    reads AAh; 22Ch reads with bit 7 clear (always ready); on 22Ch, command 10h (direct
//    8-bit output) makes the next byte the level, D1h/D3h switch the speaker on/off;
//  - the PC speaker: with timer channel 2 in mode 0 and both gate bits of port 61h set, a
//    count written to port 42h starts a pulse of that many timer counts; the pulse widths
//    0..120 the program uses map linearly onto levels 0..255 (longer ones give 255).
// It registers its ports itself (register_ports) and keeps port 61h, the speaker gate, for
// the whole machine: reads of 61h give back what was last written.

#include <atomic>
#include <cstdint>
#include <optional>

namespace platform {

class IoPorts;
class Pit;

class SoundCard {
 public:
  static constexpr uint8_t kSilence = 0x80;
  static constexpr uint16_t kSpeakerFullPulse = 120;

  explicit SoundCard(const Pit& pit) : pit_(pit) {}

  // The converters, the DSP at 220h-22Fh, the speaker counter 42h (after the timer has
  // taken the count) and the speaker gate 61h.
  void register_ports(IoPorts& ports);

  // A write to one of its ports; false for a port it does not claim.
  bool out(uint16_t port, uint8_t value);
  // A read of a DSP port; nothing for a port it does not answer.
  std::optional<uint8_t> in(uint16_t port) const;
  // Port 61h as last written.
  uint8_t speaker_gate() const { return port61_; }

  // The current output level. Read by the audio thread.
  uint8_t level() const { return level_.load(std::memory_order_relaxed); }

  // Whether a SoundBlaster answers at 220h (it does by default).
  void set_soundblaster_present(bool present) { soundblaster_present_ = present; }

 private:
  void set_level(uint8_t v) { level_.store(v, std::memory_order_relaxed); }
  void dsp_write(uint8_t value);

  const Pit& pit_;
  std::atomic<uint8_t> level_{kSilence};
  bool soundblaster_present_ = true;
  bool dsp_reset_high_ = false;  // 01h written to 226h, 00h due
  bool dsp_ready_ = false;       // a reset completed: 22Ah reads AAh
  bool dsp_data_due_ = false;    // command 10h seen: the next byte is a sample
  bool dsp_speaker_on_ = false;
  uint8_t port61_ = 0;
};

}  // namespace platform
