#pragma once
// Opt-in audio timing counters (VX_AUDIO_STATS=1): how often the audio callback came late or
// could not fill its buffer in time. There is no sample queue between the machine and the
// device (the callback runs the timer interrupt itself), so an underrun shows as timing:
//  - slow: one callback took longer than the sound it produced;
//  - late: a callback started more than one buffer's duration after it was due (the gap
//    since the previous start exceeded two buffer durations), which a device that keeps one
//    buffer in reserve cannot bridge;
//  - at the server: a sound server that says so (PulseAudio's underflow) ran out of samples.
// Counting starts after the first buffer of each stream: the first callback (the device's
// thread starting, the sound server filling its own buffers) is neither slow nor the start of
// a gap, and the second has no due time. Times are in nanoseconds.

#include <cstdint>
#include <string>

namespace hosts {

class AudioStats {
 public:
  void set_enabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  // A new stream: `buffer_ns` is the play time of one callback's buffer.
  void stream_started(uint64_t buffer_ns);
  // One callback, from its start to its end (monotonic clock).
  void callback_done(uint64_t start_ns, uint64_t end_ns);
  // The sound server ran out of samples.
  void server_underflow() { ++at_server_; }

  uint64_t callbacks() const { return callbacks_; }
  uint64_t late() const { return late_; }
  uint64_t slow() const { return slow_; }
  uint64_t at_server() const { return at_server_; }
  uint64_t underruns() const { return late_ + slow_ + at_server_; }
  // One line for standard error.
  std::string summary() const;

 private:
  bool enabled_ = false;
  uint64_t buffer_ns_ = 0;
  uint64_t last_start_ns_ = 0;
  bool have_last_ = false;
  bool first_buffer_done_ = false;
  uint64_t callbacks_ = 0;
  uint64_t late_ = 0;
  uint64_t slow_ = 0;
  uint64_t at_server_ = 0;
  uint64_t longest_gap_ns_ = 0;
  uint64_t longest_callback_ns_ = 0;
};

}  // namespace hosts
