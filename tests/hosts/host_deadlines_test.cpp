// Which pending thing ends a host's wait for events, and after how long.

#include "hosts/host_deadlines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <iterator>
#include <ostream>

namespace hosts {

// Names what ends a wait in a failure's message.
void PrintTo(WaitFor what, std::ostream* os) {
  static constexpr const char* kNames[] = {"event",        "machine tick", "frame due",
                                           "cursor blink", "message end",  "title note",
                                           "audio retry",  "screen saver"};
  const auto i = static_cast<size_t>(what);
  *os << (i < std::size(kNames) ? kNames[i] : "?");
}

namespace {

constexpr uint64_t kNone = HostDeadlines::kNone;
constexpr uint64_t kNow = 10000000;  // 10 s on the host's clock

struct Case {
  const char* name;
  HostDeadlines pending;
  WaitFor until;
  int timeout_ms;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class event_wait_table : public testing::TestWithParam<Case> {};

TEST_P(event_wait_table, WaitsUntilTheFirstDeadline) {
  const Case& c = GetParam();
  const EventWait wait = event_wait(kNow, c.pending);
  EXPECT_EQ(wait.until, c.until);
  EXPECT_EQ(wait.timeout_ms, c.timeout_ms);
}

// clang-format off
// One line per case reads as a table.
INSTANTIATE_TEST_SUITE_P(
    Cases, event_wait_table,
    testing::Values(
        Case{"a still page, nothing pending: until an event", {}, WaitFor::kEvent, -1},
        Case{"a screen changed and not yet shown: now", {.machine_tick = kNow}, WaitFor::kMachineTick, 1},
        Case{"a tick owed in the past: the shortest wait", {.machine_tick = kNow - 5000}, WaitFor::kMachineTick, 1},
        Case{"a transition step held back 3.2 ms: 4 ms, never early", {.frame_due = kNow + 3200}, WaitFor::kFrameDue, 4},
        Case{"the text cursor blinks in 228.571 ms", {.cursor_blink = kNow + 228571}, WaitFor::kCursorBlink, 229},
        Case{"the failure cause shown 30 s at most", {.message_end = kNow + 30000000}, WaitFor::kMessageEnd, 30000},
        Case{"the word behind the title goes in 3 s", {.title_note = kNow + 3000000}, WaitFor::kTitleNote, 3000},
        Case{"a lost sound device tried again in 250 ms", {.audio_retry = kNow + 250000}, WaitFor::kAudioRetry, 250},
        Case{"the X screen saver kept off every 30 s", {.screen_saver = kNow + 30000000}, WaitFor::kScreenSaver, 30000},
        Case{"the title note before the screen saver", {.title_note = kNow + 1500000, .screen_saver = kNow + 30000000}, WaitFor::kTitleNote, 1500},
        Case{"a frame due before the message's end", {.frame_due = kNow + 16000, .message_end = kNow + 3000000}, WaitFor::kFrameDue, 16},
        Case{"the audio retry before the cursor", {.cursor_blink = kNow + 200000, .audio_retry = kNow + 100000}, WaitFor::kAudioRetry, 100},
        Case{"a tie: the earlier field", {.machine_tick = kNow + 1000, .frame_due = kNow + 1000}, WaitFor::kMachineTick, 1},
        Case{"a deadline far off: the longest wait SDL takes", {.message_end = kNone - 1}, WaitFor::kMessageEnd, INT_MAX}));
// clang-format on

}  // namespace
}  // namespace hosts
