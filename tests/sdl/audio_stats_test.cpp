// The audio timing counters: which callbacks count as slow or late.

#include "hosts/sdl/audio_stats.h"

#include <gtest/gtest.h>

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
  const Case cases[] = {
      {"on time", {{0, 1}, {kBuffer, 1}, {2 * kBuffer, 1}}, 0, 0},
      {"a gap of exactly two buffers is still on time", {{0, 1}, {2 * kBuffer, 1}}, 0, 0},
      {"a gap longer than two buffers is late", {{0, 1}, {2 * kBuffer + 1, 1}}, 1, 0},
      {"a callback longer than its buffer is slow", {{0, kBuffer + 1}}, 0, 1},
      {"the first callback of a stream has no due time", {{50 * kBuffer, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioStats stats;
    stats.stream_started(kBuffer);
    for (const Call& call : c.calls) {
      stats.callback_done(call.start, call.start + call.took);
    }
    EXPECT_EQ(stats.late(), c.late);
    EXPECT_EQ(stats.slow(), c.slow);
    EXPECT_EQ(stats.underruns(), c.late + c.slow);
    EXPECT_EQ(stats.callbacks(), c.calls.size());
  }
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

}  // namespace
}  // namespace hosts
