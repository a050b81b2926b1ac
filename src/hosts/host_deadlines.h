#pragma once
// What a host's wait for the user's events waits for besides them: each thing pending gives
// its own time, and the wait lasts until the first of them, or until an event when none is
// pending. No fixed look every so often: a still page leaves the host asleep.

#include <cstdint>

namespace hosts {

// Times on one clock, in microseconds; kNone where nothing is pending.
struct HostDeadlines {
  static constexpr uint64_t kNone = UINT64_MAX;
  uint64_t machine_tick = kNone;  // the machine owes a look (InputSink::next_tick_us)
  uint64_t frame_due = kNone;     // a frame the window holds back is to be shown
  uint64_t cursor_blink = kNone;  // the text screen's cursor comes or goes
  uint64_t message_end = kNone;   // a message shown for a while is over
  uint64_t title_note = kNone;    // the word behind the window's title goes
  uint64_t audio_retry = kNone;   // a lost sound device is looked for again
  uint64_t screen_saver = kNone;  // the display's screen saver is to be kept off again
};

// What ends a wait.
enum class WaitFor : uint8_t {
  kEvent,  // nothing but an event (or a wake, event_wake.h)
  kMachineTick,
  kFrameDue,
  kCursorBlink,
  kMessageEnd,
  kTitleNote,
  kAudioRetry,
  kScreenSaver,
};

struct EventWait {
  WaitFor until = WaitFor::kEvent;
  // For SDL_WaitEventTimeout: -1 waits until an event; else the milliseconds until the first
  // deadline, rounded up so that the wait never ends before it, at least 1.
  int timeout_ms = -1;
};

// The wait at `now_us`: until the first deadline (the earlier field on a tie).
EventWait event_wait(uint64_t now_us, const HostDeadlines& deadlines);

}  // namespace hosts
