#pragma once
// The sound through a PulseAudio server (PipeWire's pulse server too) by libpulse itself,
// where SDL's pulseaudio driver would be used: SDL 2 leaves the server's request size at its
// default (a fifth of a 60 ms buffer, and never more than 20 ms), so its audio thread wakes
// 50 to 90 times a second; here the server asks for `request` samples at a time (200 ms by
// default, about 10 wake-ups a second) and holds twice that and a little more. The size of that
// buffer is never heard: stopping drops all the server holds at once, and a change of volume
// rewrites what it holds at the new volume (a seek back over it, which the server answers by
// rewinding the sink), so neither waits for the buffer to play out.
//
// Unsigned 8-bit mono at the machine's rate, as the machine gives it: the server converts.
// Everything but `rescale` is called on one thread (the main thread); the source's functions
// run on the output's own thread ("VxAudio"), the first time once `open` has returned.
// Built without libpulse, `connect` gives nullptr and SDL plays everything.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_io_event;

namespace hosts {

class PulseOutput {
 public:
  // What plays, called on the output's thread.
  class Source {
   public:
    virtual ~Source() = default;
    // The next `n` samples as the machine makes them, before the volume.
    virtual void fill(uint8_t* out, size_t n) = 0;
    // Scales `n` samples by the volume, in place.
    virtual void scale(uint8_t* samples, size_t n) = 0;
    // One request answered, from `start_ns` to `end_ns` (monotonic clock).
    virtual void answered(uint64_t start_ns, uint64_t end_ns) = 0;
    // The server ran out of samples.
    virtual void underflow() = 0;
  };

  // The request size when the settings give none: 200 ms.
  static constexpr uint32_t kDefaultRequestMs = 200;
  // What the server holds beyond two requests: the sink's own latency.
  static constexpr uint32_t kSinkMs = 20;

  // Connects to the default server (as SDL's driver would: started on demand where the
  // system's configuration says so); nullptr when none answers.
  static std::unique_ptr<PulseOutput> connect();
  ~PulseOutput();
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Plays a stream at `rate_hz`, asked for `request` samples at a time (0: 200 ms). False
  // when the server refuses it.
  bool open(uint32_t rate_hz, uint32_t request, Source& source);
  // Drops what the server holds and ends the stream; the source is not called again.
  void close();
  // From any thread, never waiting: the volume changed, so what the server holds is written
  // again through `scale`.
  void rescale();
  // The server or the stream went away (the server ended, the stream was killed).
  bool lost() const { return lost_.load(std::memory_order_acquire); }
  // The request size and the server's whole buffer, in samples, of the open stream.
  uint32_t request() const { return request_; }
  uint32_t held() const { return held_; }

 private:
  PulseOutput() = default;
  static void on_context_state(pa_context* context, void* self);
  static void on_stream_state(pa_stream* stream, void* self);
  static void on_write(pa_stream* stream, size_t bytes, void* self);
  static void on_underflow(pa_stream* stream, void* self);
  struct Wake;  // the callback of `wake_event_`, whose flags' type is libpulse's
  void write_requested();
  void write_again();
  void drop_stream();

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_io_event* wake_event_ = nullptr;
  int wake_fd_ = -1;
  bool running_ = false;  // the loop's thread
  Source* source_ = nullptr;
  uint32_t request_ = 0;
  uint32_t held_ = 0;
  // Set once `open` returned: before, the machine may be waiting on the main thread with its
  // interrupts held, so nothing is pulled.
  bool playing_ = false;
  std::atomic<bool> lost_{false};
  std::atomic<bool> rescale_{false};
  // The samples the server may still hold, before the volume: the last `held_` written.
  std::vector<uint8_t> history_;
  size_t history_end_ = 0;  // where the next sample goes
  size_t history_size_ = 0;
  std::vector<uint8_t> raw_;  // scratch, on the output's thread
  std::vector<uint8_t> out_;
};

}  // namespace hosts
