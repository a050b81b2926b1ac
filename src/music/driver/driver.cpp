#include "music/driver/driver.h"

#include <algorithm>

#include "platform/machine.h"

namespace music::driver {
namespace {

// meant: the driver's own clock constant, one less than the timer's 1,193,182 Hz
// (Pit::kInputHz); the divisors it programs and its rates come from it.
constexpr uint32_t kTimerClock = 1193181;
constexpr uint16_t kPitControl = 0x43;
constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kPitChannel2 = 0x42;
constexpr uint16_t kSpeakerGate = 0x61;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

}  // namespace

Driver::Driver(platform::Machine& machine, SequencerObserver* observer)
    : machine_(machine),
      mixer_(machine.memory()),
      sequencer_(machine.memory(), mixer_.voices(), observer) {}

Driver::~Driver() {
  stop_playback();
}

void Driver::call(const Registers& r) {
  switch (r.bx) {
    case kInitDevice:
      init_device(r.ax);
      break;
    case kLoadModule:
      load_module(r.es, r.cx);  // the module starts at offset 0 of ES
      break;
    case kSetRate:
      set_rate(r.ax);
      break;
    case kStartPlayback:
      start_playback();
      break;
    case kStopPlayback:
      stop_playback();
      break;
    case kSetMasterVolume:
      set_master_volume(static_cast<uint8_t>(r.ax));
      break;
    case kPlaySample:
      play_sample(static_cast<uint8_t>(r.ax), r.es, r.di, r.cx, r.dx);
      break;
    default:
      break;  // no handler behind other numbers
  }
}

void Driver::init_device(uint16_t port) {
  output_.init(machine_, port);
}

void Driver::load_module(uint16_t module_segment, uint16_t play_count) {
  sequencer_.load_module(module_segment, play_count);
}

void Driver::set_rate(uint16_t rate_hz) {
  sequencer_.set_rate(rate_hz);
  // A rate below 19 Hz would overflow the 16-bit divisor (or divide by zero): such a rate
  // gets the slowest the timer can go, divisor 0 (65,536).
  const uint32_t divisor = rate_hz == 0 ? 0 : kTimerClock / rate_hz;
  clock_.timer_divisor = divisor > 0xFFFF ? 0 : static_cast<uint16_t>(divisor);
  clock_.chain_divider = static_cast<uint16_t>(rate_hz / 18);
}

uint32_t Driver::interrupt_rate_hz() const {
  const uint32_t divisor = clock_.timer_divisor == 0 ? 65536u : clock_.timer_divisor;
  return (platform::Pit::kInputHz + divisor / 2) / divisor;
}

void Driver::start_playback() {
  platform::InterruptsDisabled cli(machine_.interrupts());
  if (playing_) {
    return;
  }
  playing_ = true;
  saved_int08_ = machine_.int08_vector();
  machine_.set_int08_vector({&Driver::interrupt_entry, this});
  machine_.out(kPitControl, 0x36);  // channel 0, low then high byte, mode 3
  machine_.out(kPitChannel0, static_cast<uint8_t>(clock_.timer_divisor));
  machine_.out(kPitChannel0, static_cast<uint8_t>(clock_.timer_divisor >> 8));
  machine_.out(kPitControl, 0x90);  // channel 2, low byte only, mode 0
  machine_.out(kSpeakerGate, static_cast<uint8_t>(machine_.in(kSpeakerGate) | 0x03));
}

void Driver::stop_playback() {
  platform::InterruptsDisabled cli(machine_.interrupts());
  if (!playing_) {
    return;
  }
  playing_ = false;
  machine_.out(kPitControl, 0x36);
  machine_.out(kPitChannel0, 0x00);  // divisor 65,536: the standard 18.2 Hz
  machine_.out(kPitChannel0, 0x00);
  machine_.set_int08_vector(saved_int08_);
  machine_.out(kPitControl, 0xB6);   // channel 2, low then high byte, mode 3
  machine_.out(kPitChannel2, 0x33);  // divisor 0533h, about 896 Hz
  machine_.out(kPitChannel2, 0x05);
  machine_.out(kSpeakerGate, static_cast<uint8_t>(machine_.in(kSpeakerGate) & ~0x03));
  // meant: the original left interrupts disabled here; the lock is released on return.
}

void Driver::play_sample(uint8_t channel, uint16_t segment, uint16_t offset, uint16_t length,
                         uint16_t frequency_hz) {
  platform::InterruptsDisabled cli(machine_.interrupts());
  sequencer_.play_sample(channel, segment, offset, length, frequency_hz);
}

void Driver::mixer_interrupt() {
  output_.begin_sample(machine_);
  const uint8_t mixed = mixer_.mix();
  output_.before_output(machine_);
  output_.write(machine_, output_.output_byte(mixed));
  if (sequencer_.count_sample()) {
    stop_playback();  // the play count ran out
  }
  chain_or_end_interrupt();
}

void Driver::chain_or_end_interrupt() {
  if (--clock_.chain_countdown == 0) {
    clock_.chain_countdown = clock_.chain_divider;
    if (saved_int08_.fn != nullptr) {
      saved_int08_.fn(saved_int08_.context);  // the old handler ends the interrupt itself
    }
    return;
  }
  machine_.out(kPicCommand, kEndOfInterrupt);
}

uint8_t Driver::render_sample() {
  const uint8_t out = output_.output_byte(mixer_.mix());
  if (sequencer_.count_sample()) {
    stop_playback();
  }
  return out;
}

void Driver::render(uint8_t* out, size_t count) {
  while (count > 0) {
    // Samples up to and including the one after which the next tick runs; a countdown of 0
    // wraps to 65,536 samples.
    const uint16_t countdown = sequencer_.state().samples_to_tick;
    const size_t to_tick = countdown == 0 ? 65536u : countdown;
    const size_t n = std::min(count, to_tick);
    mixer_.mix_block(out, n);
    if (output_.port() == kSpeakerPort) {
      std::transform(out, out + n, out, [](uint8_t b) { return kSpeakerTable[b]; });
    }
    if (n < to_tick) {
      sequencer_.pass_samples(static_cast<uint16_t>(n));
    } else {
      sequencer_.pass_samples(static_cast<uint16_t>(n - 1));
      if (sequencer_.count_sample()) {
        stop_playback();
      }
    }
    out += n;
    count -= n;
  }
}

}  // namespace music::driver
