#include "hosts/sdl/audio_stats.h"

#include <algorithm>
#include <cstdio>

namespace hosts {

void AudioStats::stream_started(uint64_t buffer_ns) {
  buffer_ns_ = buffer_ns;
  have_last_ = false;
  first_buffer_done_ = false;
}

void AudioStats::callback_done(uint64_t start_ns, uint64_t end_ns) {
  ++callbacks_;
  if (!first_buffer_done_) {
    first_buffer_done_ = true;
    return;
  }
  const uint64_t took = end_ns > start_ns ? end_ns - start_ns : 0;
  longest_callback_ns_ = std::max(longest_callback_ns_, took);
  if (took > buffer_ns_) {
    ++slow_;
  }
  if (have_last_ && start_ns > last_start_ns_) {
    const uint64_t gap = start_ns - last_start_ns_;
    longest_gap_ns_ = std::max(longest_gap_ns_, gap);
    if (gap > 2 * buffer_ns_) {
      ++late_;
    }
  }
  last_start_ns_ = start_ns;
  have_last_ = true;
}

std::string AudioStats::summary() const {
  char line[240];
  std::snprintf(
      line, sizeof line,
      "vellaxo: audio stats: %llu callbacks, %llu underruns (%llu late, %llu slow, %llu at the "
      "server), "
      "longest gap %.2f ms, longest callback %.3f ms, buffer %.2f ms\n",
      static_cast<unsigned long long>(callbacks_), static_cast<unsigned long long>(underruns()),
      static_cast<unsigned long long>(late_), static_cast<unsigned long long>(slow_),
      static_cast<unsigned long long>(at_server_), static_cast<double>(longest_gap_ns_) / 1e6,
      static_cast<double>(longest_callback_ns_) / 1e6, static_cast<double>(buffer_ns_) / 1e6);
  return line;
}

}  // namespace hosts
