#include "hosts/sdl/pulse_output.h"

#if VX_HAVE_PULSE

#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "hosts/sdl/event_wake.h"

namespace hosts {
namespace {

uint64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace

struct PulseOutput::Wake {
  // The main thread asked for something (PulseOutput::rescale, or a write after `open`).
  static void woken(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
    if (out.rescale_.exchange(false, std::memory_order_acq_rel)) {
      out.write_again();
    }
    out.write_requested();
  }
};

std::unique_ptr<PulseOutput> PulseOutput::connect() {
  std::unique_ptr<PulseOutput> out(new PulseOutput);
  out->loop_ = pa_threaded_mainloop_new();
  if (out->loop_ == nullptr) {
    return nullptr;
  }
  pa_threaded_mainloop_set_name(out->loop_, "VxAudio");
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(out->loop_);
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vellaxo");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "vellaxo");
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");  // as SDL named its streams
  out->context_ = pa_context_new_with_proplist(api, "Vellaxo", props);
  pa_proplist_free(props);
  out->wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (out->context_ == nullptr || out->wake_fd_ < 0) {
    return nullptr;
  }
  // Before the loop's thread runs: no lock needed yet.
  out->wake_event_ = api->io_new(api, out->wake_fd_, PA_IO_EVENT_INPUT, &Wake::woken, out.get());
  pa_context_set_state_callback(out->context_, &on_context_state, out.get());
  if (pa_context_connect(out->context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    return nullptr;
  }
  pa_threaded_mainloop_lock(out->loop_);
  if (pa_threaded_mainloop_start(out->loop_) < 0) {
    pa_threaded_mainloop_unlock(out->loop_);
    return nullptr;
  }
  out->running_ = true;
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(out->context_);
    if (state == PA_CONTEXT_READY) {
      break;
    }
    if (!PA_CONTEXT_IS_GOOD(state)) {
      pa_threaded_mainloop_unlock(out->loop_);
      return nullptr;
    }
    pa_threaded_mainloop_wait(out->loop_);
  }
  pa_threaded_mainloop_unlock(out->loop_);
  return out;
}

PulseOutput::~PulseOutput() {
  if (running_) {
    pa_threaded_mainloop_lock(loop_);
    drop_stream();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
  }
  drop_stream();
  if (wake_event_ != nullptr) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    api->io_free(wake_event_);
  }
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_ != nullptr) {
    pa_threaded_mainloop_free(loop_);
  }
  if (wake_fd_ >= 0) {
    ::close(wake_fd_);
  }
}

bool PulseOutput::open(uint32_t rate_hz, uint32_t request, Source& source) {
  pa_threaded_mainloop_lock(loop_);
  drop_stream();
  if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
    pa_threaded_mainloop_unlock(loop_);
    return false;
  }
  // Unsigned 8-bit mono at the machine's rate: the bytes as the machine makes them.
  const pa_sample_spec format{PA_SAMPLE_U8, rate_hz, 1};
  stream_ = pa_stream_new(context_, "Music", &format, nullptr);
  if (stream_ == nullptr) {
    pa_threaded_mainloop_unlock(loop_);
    return false;
  }
  request_ = request != 0 ? request : rate_hz * kDefaultRequestMs / 1000;
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = 2 * request_ + rate_hz * kSinkMs / 1000;
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = request_;
  attr.fragsize = static_cast<uint32_t>(-1);
  source_ = &source;
  playing_ = false;
  pa_stream_set_state_callback(stream_, &on_stream_state, this);
  pa_stream_set_write_callback(stream_, &on_write, this);
  pa_stream_set_underflow_callback(stream_, &on_underflow, this);
  // Without PA_STREAM_ADJUST_LATENCY the server keeps what it is asked to: the sink's
  // latency is what is held beyond two requests.
  bool ready =
      pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) == 0;
  while (ready) {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY) {
      break;
    }
    ready = PA_STREAM_IS_GOOD(state);
    if (ready) {
      pa_threaded_mainloop_wait(loop_);
    }
  }
  if (!ready) {
    drop_stream();
    pa_threaded_mainloop_unlock(loop_);
    return false;
  }
  if (const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream_)) {
    held_ = got->tlength;
    request_ = got->minreq;
  } else {
    held_ = attr.tlength;
  }
  history_.assign(held_, 0x80);
  history_end_ = 0;
  history_size_ = 0;
  raw_.reserve(held_);
  out_.reserve(held_);
  playing_ = true;
  lost_.store(false, std::memory_order_release);
  pa_threaded_mainloop_unlock(loop_);
  // What the server asked for meanwhile is written on the output's thread.
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
  return true;
}

void PulseOutput::close() {
  pa_threaded_mainloop_lock(loop_);
  drop_stream();
  pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::rescale() {
  rescale_.store(true, std::memory_order_release);
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

void PulseOutput::drop_stream() {
  if (stream_ == nullptr) {
    return;
  }
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
  // Ending the stream drops what the server holds, what the sink had taken of it too.
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
    pa_stream_disconnect(stream_);
  }
  pa_stream_unref(stream_);
  stream_ = nullptr;
  source_ = nullptr;
  playing_ = false;
}

void PulseOutput::on_context_state(pa_context* context, void* self) {
  auto& out = *static_cast<PulseOutput*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
    out.lost_.store(true, std::memory_order_release);
    EventWake::wake();  // the main thread replaces the output now, not at its next look
  }
  pa_threaded_mainloop_signal(out.loop_, 0);
}

void PulseOutput::on_stream_state(pa_stream* stream, void* self) {
  auto& out = *static_cast<PulseOutput*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
    out.lost_.store(true, std::memory_order_release);  // not ended by us: we leave first
    EventWake::wake();
  }
  pa_threaded_mainloop_signal(out.loop_, 0);
}

void PulseOutput::on_write(pa_stream*, size_t, void* self) {
  static_cast<PulseOutput*>(self)->write_requested();
}

void PulseOutput::on_underflow(pa_stream*, void* self) {
  auto& out = *static_cast<PulseOutput*>(self);
  if (out.source_ != nullptr && out.playing_) {
    out.source_->underflow();
  }
}

void PulseOutput::write_requested() {
  if (stream_ == nullptr || !playing_) {
    return;
  }
  const size_t n = pa_stream_writable_size(stream_);
  if (n == 0 || n == static_cast<size_t>(-1)) {
    return;
  }
  const uint64_t start = monotonic_ns();
  raw_.resize(n);
  source_->fill(raw_.data(), n);
  // Kept before the volume, for writing it again.
  const size_t keep = std::min(n, history_.size());
  const uint8_t* from = raw_.data() + (n - keep);
  const size_t first = std::min(keep, history_.size() - history_end_);
  std::memcpy(history_.data() + history_end_, from, first);
  std::memcpy(history_.data(), from + first, keep - first);
  history_end_ = (history_end_ + keep) % history_.size();
  history_size_ = std::min(history_.size(), history_size_ + keep);
  out_.assign(raw_.begin(), raw_.end());
  source_->scale(out_.data(), n);
  pa_stream_write(stream_, out_.data(), n, nullptr, 0, PA_SEEK_RELATIVE);
  source_->answered(start, monotonic_ns());
}

void PulseOutput::write_again() {
  if (stream_ == nullptr || !playing_ || history_size_ == 0) {
    return;
  }
  // The last samples written, oldest first, at the new volume, over what the server holds:
  // a seek back over them. What the sink already played stays played; what it had taken
  // and not yet played it takes again.
  const size_t k = history_size_;
  const size_t size = history_.size();
  const size_t begin = (history_end_ + size - k) % size;
  const size_t first = std::min(k, size - begin);
  out_.resize(k);
  std::memcpy(out_.data(), history_.data() + begin, first);
  std::memcpy(out_.data() + first, history_.data(), k - first);
  source_->scale(out_.data(), k);
  pa_stream_write(stream_, out_.data(), k, nullptr, -static_cast<int64_t>(k), PA_SEEK_RELATIVE);
}

}  // namespace hosts

#else  // without libpulse: SDL plays everything

namespace hosts {

std::unique_ptr<PulseOutput> PulseOutput::connect() {
  return nullptr;
}
PulseOutput::~PulseOutput() = default;
bool PulseOutput::open(uint32_t, uint32_t, Source&) {
  return false;
}
void PulseOutput::close() {}
void PulseOutput::rescale() {}

}  // namespace hosts

#endif
