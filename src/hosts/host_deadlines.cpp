#include "hosts/host_deadlines.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace hosts {

EventWait event_wait(uint64_t now_us, const HostDeadlines& d) {
  const std::pair<uint64_t, WaitFor> pending[] = {
      {d.machine_tick, WaitFor::kMachineTick}, {d.frame_due, WaitFor::kFrameDue},
      {d.cursor_blink, WaitFor::kCursorBlink}, {d.message_end, WaitFor::kMessageEnd},
      {d.title_note, WaitFor::kTitleNote},     {d.audio_retry, WaitFor::kAudioRetry},
      {d.screen_saver, WaitFor::kScreenSaver},
  };
  EventWait wait;
  uint64_t first = HostDeadlines::kNone;
  for (const auto& [at, what] : pending) {
    if (at < first) {
      first = at;
      wait.until = what;
    }
  }
  if (first == HostDeadlines::kNone) {
    return wait;
  }
  const uint64_t left_us = first > now_us ? first - now_us : 0;
  const uint64_t ms = left_us / 1000 + (left_us % 1000 != 0 ? 1 : 0);
  wait.timeout_ms = static_cast<int>(std::clamp<uint64_t>(ms, 1, INT_MAX));
  return wait;
}

}  // namespace hosts
