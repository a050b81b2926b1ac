#pragma once
// The music driver, built into the program: one far entry that takes a function number in
// BX and its arguments in registers, the seven functions behind it, and the timer
// interrupt handler (`mixer_interrupt`) that mixes one sample, sends it to the output device,
// runs the sequencer's tick when due and chains the previous INT 08h handler about 18 times
// a second.
//
// Threads: the machine's audio thread runs the interrupt with the machine's InterruptLock
// held. `start_playback`, `stop_playback` and `play_sample` take the same lock ("interrupts
// disabled"); `load_module` and `set_rate` are called only while playback is stopped.

#include <cstddef>
#include <cstdint>

#include "music/driver/devices.h"
#include "music/driver/mixer.h"
#include "music/driver/sequencer.h"
#include "platform/timer.h"

namespace platform {
class Machine;
}

namespace music::driver {

// The registers a call passes.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;  // function number
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t di = 0;
  uint16_t es = 0;
};

enum Function : uint16_t {
  kInitDevice = 0,  // AX = port, 0 = SoundBlaster
  kLoadModule = 1,  // ES:DI = module (DI = 0), CX = play count (0 = for ever)
  kSetRate = 2,     // AX = rate in Hz
  kStartPlayback = 3,
  kStopPlayback = 4,
  kSetMasterVolume = 5,  // AL = 0..64
  kPlaySample = 6,       // AL = channel, ES:DI = sample, CX = length, DX = frequency in Hz
};

// Values `set_rate` derives from a rate.
struct Clock {
  uint16_t timer_divisor = 149;  // floor(1,193,181 / R); 0 counts 65,536
  uint16_t chain_divider = 444;  // floor(R / 18)
  uint16_t chain_countdown = 1;
};

class Driver {
 public:
  // `observer`, when given, is told what the sequencer meets out of range.
  explicit Driver(platform::Machine& machine, SequencerObserver* observer = nullptr);
  // Stops playback, so that the audio thread never runs a handler that is gone.
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // The far entry: runs function BX; numbers outside 0..6 do nothing.
  void call(const Registers& registers);

  void init_device(uint16_t port);
  void load_module(uint16_t module_segment, uint16_t play_count);
  void set_rate(uint16_t rate_hz);
  void start_playback();
  void stop_playback();
  void set_master_volume(uint8_t volume) { sequencer_.set_master_volume(volume); }
  void play_sample(uint8_t channel, uint16_t segment, uint16_t offset, uint16_t length,
                   uint16_t frequency_hz);

  // INT 08h while playing.
  void mixer_interrupt();

  // Offline rendering, without a device or a clock: the byte the interrupt would write to
  // the output port (for the speaker, the pulse width), then the tick when due. A song
  // whose play count runs out stops playback as in the interrupt.
  uint8_t render_sample();
  // The same bytes as `count` calls of render_sample, mixed voice by voice between ticks.
  void render(uint8_t* out, size_t count);

  bool playing() const { return playing_; }
  const Clock& clock() const { return clock_; }
  const OutputDevice& output() const { return output_; }
  const Sequencer& sequencer() const { return sequencer_; }
  const Mixer& mixer() const { return mixer_; }
  Mixer& mixer() { return mixer_; }
  // The interrupt rate the timer divisor gives: 1,193,182 / divisor, rounded.
  uint32_t interrupt_rate_hz() const;

 private:
  static void interrupt_entry(void* self) { static_cast<Driver*>(self)->mixer_interrupt(); }
  void chain_or_end_interrupt();

  platform::Machine& machine_;
  OutputDevice output_;
  Mixer mixer_;
  Sequencer sequencer_;
  Clock clock_;
  platform::InterruptVector saved_int08_;
  bool playing_ = false;
};

}  // namespace music::driver
