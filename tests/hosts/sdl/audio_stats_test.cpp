// The audio timing counters: which callbacks count as slow or late.

#include "hosts/sdl/audio_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hosts {
namespace {

constexpr uint64_t kBuffer = 10'000'000;  // 10 ms per buffer

struct Call {
  uint64_t start;
  uint64_t took;
};

struct Case {
  const char* what;
  std::vector<Call> calls;
  uint64_t late;
  uint64_t slow;
};

TEST(AudioStats, CountsSlowAndLateCallbacks) {
  // Each stream's first buffer (a callback at 0 that took 1 ns) stands in front of the calls.
  const Case cases[] = {
      {"on time", {{kBuffer, 1}, {2 * kBuffer, 1}, {3 * kBuffer, 1}}, 0, 0},
      {"a gap of exactly two buffers is still on time", {{kBuffer, 1}, {3 * kBuffer, 1}}, 0, 0},
      {"a gap longer than two buffers is late", {{kBuffer, 1}, {3 * kBuffer + 1, 1}}, 1, 0},
      {"a callback longer than its buffer is slow", {{kBuffer, kBuffer + 1}}, 0, 1},
      {"the callback after the first buffer has no due time", {{50 * kBuffer, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioStats stats;
    stats.stream_started(kBuffer);
    stats.callback_done(0, 1);
    for (const Call& call : c.calls) {
      stats.callback_done(call.start, call.start + call.took);
    }
    EXPECT_EQ(stats.late(), c.late);
    EXPECT_EQ(stats.slow(), c.slow);
    EXPECT_EQ(stats.underruns(), c.late + c.slow);
    EXPECT_EQ(stats.callbacks(), c.calls.size() + 1);
  }
}

// The start of a stream (a device thread starting, a sound server filling its own buffers)
// may take a second: it is no underrun.
TEST(AudioStats, TheFirstBufferIsNeitherSlowNorTheStartOfAGap) {
  AudioStats stats;
  stats.stream_started(kBuffer);
  stats.callback_done(0, 100 * kBuffer);
  stats.callback_done(100 * kBuffer, 100 * kBuffer + 1);
  stats.callback_done(101 * kBuffer, 101 * kBuffer + 1);
  EXPECT_EQ(stats.underruns(), 0u);
  EXPECT_EQ(stats.callbacks(), 3u);
  stats.callback_done(104 * kBuffer, 104 * kBuffer + 1);
  EXPECT_EQ(stats.late(), 1u) << "counted from the second buffer on";
}

TEST(AudioStats, ANewStreamForgetsThePreviousCallback) {
  AudioStats stats;
  stats.stream_started(kBuffer);
  stats.callback_done(0, 1);
  stats.stream_started(kBuffer);  // the music was off for a while
  stats.callback_done(100 * kBuffer, 100 * kBuffer + 1);
  EXPECT_EQ(stats.underruns(), 0u);
  EXPECT_EQ(stats.callbacks(), 2u);
}

// PulseAudio says when it ran out: each time is an underrun, whatever the callbacks' timing.
TEST(AudioStats, TheServersUnderflowsAreUnderruns) {
  AudioStats stats;
  stats.stream_started(kBuffer);
  stats.callback_done(0, 1);
  stats.callback_done(kBuffer, kBuffer + 1);
  stats.server_underflow();
  EXPECT_EQ(stats.at_server(), 1u);
  EXPECT_EQ(stats.underruns(), 1u);
  EXPECT_NE(stats.summary().find("1 underruns (0 late, 0 slow, 1 at the server)"),
            std::string::npos)
      << stats.summary();
}

}  // namespace
}  // namespace hosts
