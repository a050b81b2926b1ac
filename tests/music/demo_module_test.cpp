// The demo issue's module: its first row sets the tempo, it uses every effect the driver
// knows, it lasts at least a minute before it repeats at every rate the setup offers, and
// the fast path renders it exactly as the reference does.

#include <gtest/gtest.h>

#include <set>

#include "issue/music/compose.h"
#include "music/driver/module.h"
#include "music/driver_probe.h"
#include "music/module_builder.h"
#include "tools/rig/driver_machine.h"

namespace {

using vxtest::state;

void load_demo(rig::DriverMachine& rig, uint16_t rate_hz, uint16_t port = 0x378) {
  rig.load(demo_music::compose_module(), rate_hz, port);
}

TEST(MusicDemoModule, Shape) {
  namespace drv = music::driver;
  const std::vector<uint8_t> m = demo_music::compose_module();
  ASSERT_GT(m.size(), drv::kPatternsOffset);
  EXPECT_LE(m.size(), drv::kMaxModuleBytes);
  const uint8_t first = m[drv::kOrderListOffset];
  bool tempo = false;
  for (uint32_t c = 0; c < drv::kChannelsPerRow; ++c) {
    const size_t at = drv::entry_offset(first, 0, c);
    // The low nibble of byte 2 is the effect and byte 3 its parameter. Any channel of row 0 in the
    // first ordered pattern may carry the tempo.
    tempo = tempo || ((m[at + 2] & 15) == drv::kEffectTempo && m[at + 3] == 0x30);
  }
  EXPECT_TRUE(tempo);
  std::set<int> effects;
  // The end bound is where pattern number kPatternCount would begin, so every entry of every
  // stored pattern is scanned.
  for (size_t at = drv::kPatternsOffset; at < drv::entry_offset(m[drv::kPatternCountOffset], 0, 0);
       at += drv::kEntryBytes) {
    effects.insert(m[at + 2] & 15);
  }
  for (int e : {1, 2, 3, 4, 5, 6, 10}) {
    EXPECT_TRUE(effects.count(e)) << e;
  }
  bool looping = false;
  bool one_shot = false;
  for (uint32_t i = 0; i < drv::kInstrumentCount; ++i) {
    const size_t r = drv::kInstrumentsOffset + drv::kInstrumentRecordBytes * i;
    // Fields are little-endian words.
    const auto word = [&m](size_t at) { return m[at] | m[at + 1] << 8; };
    // Instruments with zero length are skipped. A loop end of kNoLoop marks a one-shot instrument.
    if (word(r + drv::kInstrumentLengthField) != 0) {
      const bool loops = word(r + drv::kInstrumentLoopEndField) != drv::kNoLoop;
      looping = looping || loops;
      one_shot = one_shot || !loops;
    }
  }
  EXPECT_TRUE(looping);
  EXPECT_TRUE(one_shot);
}

TEST(MusicDemoModule, LastsAMinuteBeforeRepeating) {
  for (uint16_t rate : {1000, 5000, 8000, 12000, 18000, 22000}) {
    SCOPED_TRACE(rate);
    rig::DriverMachine rig;
    load_demo(rig, rate);
    const uint32_t hz = rig.driver().interrupt_rate_hz();
    std::vector<uint8_t> buffer(4096);
    uint64_t samples = 0;
    bool left_start = false;
    // Playback counts as repeated once the order index has left 0 and come back to it. This is
    // checked only every 4096 samples.
    for (;;) {
      rig.driver().render(buffer.data(), buffer.size());
      samples += buffer.size();
      const uint16_t position = state(rig.driver()).order_index;
      left_start = left_start || position != 0;
      if (left_start && position == 0) {
        break;
      }
      // Ten minutes' worth of samples ends a run that never loops.
      ASSERT_LT(samples, uint64_t{hz} * 600);
    }
    // The lower bound is taken at the driver's interrupt rate, not at the rate asked for.
    EXPECT_GE(samples, uint64_t{hz} * 60);
  }
}

TEST(MusicDemoModule, BlockPathMatchesReference) {
  for (uint16_t port : {0x378, 0x42}) {
    SCOPED_TRACE(port);
    rig::DriverMachine reference;
    rig::DriverMachine fast;
    load_demo(reference, 22000, port);
    load_demo(fast, 22000, port);
    // That is 1,546,720 samples. At 1000 per call, the fast path makes 1546 full calls and a last
    // call of 720, so the block size crosses uneven boundaries.
    const size_t n = 22096 * 70;
    std::vector<uint8_t> a(n);
    for (uint8_t& x : a) {
      // The reference renders one sample per call.
      x = reference.driver().render_sample();
    }
    std::vector<uint8_t> b(n);
    for (size_t done = 0; done < n; done += 1000) {
      fast.driver().render(b.data() + done, std::min<size_t>(1000, n - done));
    }
    ASSERT_EQ(a, b);
  }
}

}  // namespace
