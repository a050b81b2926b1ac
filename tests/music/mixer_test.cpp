// The mixer's arithmetic, the fast block path against the per-sample reference, and what
// the output devices receive.

#include <gtest/gtest.h>

#include <vector>

#include "music/driver/mixer.h"
#include "music/module_builder.h"
#include "tools/rig/driver_machine.h"

namespace {

using music::driver::kNoLoop;
using music::driver::Voice;

constexpr uint16_t kSampleSegment = 0x4000;

void fill(platform::RealMemory& memory, uint16_t segment, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    memory.write8(segment, static_cast<uint16_t>(i), bytes[i]);
  }
}

Voice flat_voice(uint16_t end, uint16_t loop_end, uint8_t volume, uint16_t step = 1) {
  Voice v;
  v.sample = kSampleSegment;
  v.end = end;
  v.loop_end = loop_end;
  v.volume = volume;
  v.step_integer = step;
  return v;
}

TEST(MusicMixer, ExtremesAndSilence) {
  struct Case {
    uint8_t byte;
    uint8_t volume;
    uint16_t end;
    uint8_t expected;
  };
  const Case cases[] = {
      {0x7F, 64, 16, 252}, {0x80, 64, 16, 0},  {0x7F, 0, 16, 128},
      {0x7F, 64, 0, 128},  {0x01, 1, 16, 128}, {0xFF, 1, 16, 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.byte) << " vol " << int(c.volume));
    rig::DriverMachine rig;
    fill(rig.machine().memory(), kSampleSegment, std::vector<uint8_t>(16, c.byte));
    for (Voice& v : rig.driver().mixer().voices()) {
      v = flat_voice(c.end, 0xFFFF, c.volume);
    }
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(rig.driver().mixer().mix(), c.expected) << i;
    }
  }
}

TEST(MusicMixer, EndedVoiceDropsItsContribution) {
  rig::DriverMachine rig;
  fill(rig.machine().memory(), kSampleSegment, std::vector<uint8_t>(4, 0x40));
  auto& voices = rig.driver().mixer().voices();
  voices[0] = flat_voice(3, 0xFFFF, 64);
  voices[1] = flat_voice(3, 3, 64, 0);  // step 0: the same byte for ever
  const uint8_t expected[] = {160, 160, 160, 144, 144, 144};
  for (uint8_t e : expected) {
    EXPECT_EQ(rig.driver().mixer().mix(), e);
  }
  EXPECT_EQ(voices[0].position, 3);  // stays where it ended
}

TEST(MusicMixer, LoopOvershootRestartsAtLoopStart) {
  rig::DriverMachine rig;
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 16; ++i) {
    ramp.push_back(static_cast<uint8_t>(8 * i));
  }
  fill(rig.machine().memory(), kSampleSegment, ramp);
  Voice v = flat_voice(10, 10, 64, 7);
  v.loop_start = 4;
  v.step_fraction = 0x8000;
  rig.driver().mixer().voices()[0] = v;
  // Positions: 0, 7.5 -> 7, 15 (past 10: back to 4), 11.5 (back to 4, fraction kept), ...
  const uint16_t positions[] = {0, 7, 4, 4, 4};
  const uint16_t fractions_after[] = {0x8000, 0, 0x8000, 0, 0x8000};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rig.driver().mixer().mix(), 128 + 2 * positions[i]);
    EXPECT_EQ(rig.driver().mixer().voices()[0].fraction, fractions_after[i]);
  }
}

// A module that exercises every effect, tempo changes and loops of every kind.
vxtest::ModuleBuilder busy_module() {
  using vxtest::Cell;
  using vxtest::note;
  vxtest::ModuleBuilder m(2);
  vxtest::SampleDesc wave;
  for (int i = 0; i < 333; ++i) {
    wave.bytes.push_back(static_cast<uint8_t>((i * 37) ^ (i >> 2)));
  }
  wave.loop_start = 100;
  wave.loop_end = 333;
  vxtest::SampleDesc oneshot;
  for (int i = 0; i < 900; ++i) {
    oneshot.bytes.push_back(static_cast<uint8_t>(i * 11));
  }
  vxtest::SampleDesc overlong = wave;
  overlong.loop_end = 2000;  // plays on into the bytes behind the sample
  m.instrument(wave).instrument(oneshot).instrument(overlong);
  m.order({0, 1, 0});
  for (int r = 0; r < 64; ++r) {
    const uint8_t n = static_cast<uint8_t>(note(1 + r % 4, r % 12));
    m.set(0, r, 0,
          Cell{n, static_cast<uint8_t>(1 + r % 3), 65, static_cast<uint8_t>(r % 11),
               static_cast<uint8_t>(r * 7)});
    if (r % 3 == 0) {
      m.set(0, r, 1, Cell{note(3, r % 12), 2, static_cast<uint8_t>(r), 10, 0x47});
    }
    m.set(1, r, 2,
          Cell{note(2, (r * 5) % 12), 3, 40, 4, static_cast<uint8_t>(r % 2 ? 0x03 : 0x20)});
    m.set(1, r, 3, Cell{note(4, r % 12), 1, 50, static_cast<uint8_t>(r % 2 ? 5 : 6), 4});
  }
  m.set(0, 0, 2, Cell{.effect = 1, .parameter = 0x30});
  m.set(0, 9, 2, Cell{.effect = 1, .parameter = 0x02});  // very short ticks
  m.set(1, 40, 0, Cell{.effect = 3});
  return m;
}

TEST(MusicMixer, BlockPathMatchesReference) {
  // Rates that give steps above four bytes a sample (taken sample by sample), between one
  // and four, and below one; with the vector instructions and without.
  for (bool vectors : {true, false}) {
    for (uint16_t port : {0x378, 0x42}) {
      for (uint16_t rate : {1000, 8000, 22000, 44000}) {
        SCOPED_TRACE(testing::Message()
                     << "port " << port << " rate " << rate << " vectors " << vectors);
        rig::DriverMachine reference;
        rig::DriverMachine fast;
        reference.load(busy_module().build(), rate, port);
        fast.load(busy_module().build(), rate, port);
        fast.driver().mixer().use_vector_instructions(vectors);
        const size_t n = 200000;
        std::vector<uint8_t> a(n);
        std::vector<uint8_t> b(n);
        for (uint8_t& x : a) {
          x = reference.driver().render_sample();
        }
        // Uneven pieces, so blocks end both at and between ticks.
        size_t done = 0;
        for (size_t piece = 1; done < n; piece = piece * 3 % 1009 + 1) {
          const size_t m = std::min(piece, n - done);
          fast.driver().render(b.data() + done, m);
          done += m;
        }
        ASSERT_EQ(a, b);
      }
    }
  }
}

// Voices set as a malformed module can set them: samples at the top of the memory image
// (the vector path's reads past a position would leave it, so those voices go sample by
// sample), silent voices, loops that start at or past their end, steps of every size, ended
// voices. The block path gives the reference's bytes, with and without the vector
// instructions.
TEST(MusicMixer, BlockPathMatchesReferenceOnOddVoices) {
  struct Case {
    uint16_t sample;
    uint16_t position;
    uint16_t end;
    uint16_t loop_start;
    uint16_t loop_end;
    uint32_t step;  // integer << 16 | fraction
    uint8_t volume;
  };
  const Case cases[] = {
      {0xFFFF, 0xFF00, 0xFFFF, 0xFFF0, 0xFFFF, 0x0000C000, 64},
      {0xFFF0, 0x0000, 0xFFFF, 0x8000, 0xFFFF, 0x0003FFFF, 50},
      {0x4000, 0x0000, 0x0100, 0x0000, 0x0100, 0x00040000, 0},
      {0x4000, 0x0010, 0x0020, 0x0030, 0x0020, 0x00018000, 33},
      {0x4000, 0x0000, 0x0040, 0x0000, kNoLoop, 0x00010000, 64},
      {0x4000, 0x0000, 0x1000, 0x0008, 0x1000, 0x00040001, 64},
      {0x4000, 0x0005, 0x0006, 0x0005, 0x0006, 0x00000001, 17},
      {0x4000, 0x0000, 0x8000, 0x0000, 0x8000, 0x00000000, 64},
  };
  for (bool vectors : {true, false}) {
    for (size_t first = 0; first < std::size(cases); ++first) {
      SCOPED_TRACE(testing::Message() << "vectors " << vectors << " from case " << first);
      rig::DriverMachine reference;
      rig::DriverMachine fast;
      for (rig::DriverMachine* rig : {&reference, &fast}) {
        uint8_t* image = rig->machine().memory().data();
        for (uint32_t i = 0x40000; i < platform::RealMemory::kSize; ++i) {
          image[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
        }
        for (size_t k = 0; k < music::driver::kVoiceCount; ++k) {
          const Case& c = cases[(first + k) % std::size(cases)];
          Voice& v = rig->driver().mixer().voices()[k];
          v = flat_voice(c.end, c.loop_end, c.volume, static_cast<uint16_t>(c.step >> 16));
          v.sample = c.sample;
          v.position = c.position;
          v.loop_start = c.loop_start;
          v.step_fraction = static_cast<uint16_t>(c.step);
        }
      }
      fast.driver().mixer().use_vector_instructions(vectors);
      std::vector<uint8_t> a(5000);
      std::vector<uint8_t> b(a.size());
      for (uint8_t& x : a) {
        x = reference.driver().mixer().mix();
      }
      for (size_t done = 0, piece = 1; done < b.size(); piece = piece * 5 % 997 + 1) {
        const size_t m = std::min(piece, b.size() - done);
        fast.driver().mixer().mix_block(b.data() + done, m);
        done += m;
      }
      ASSERT_EQ(a, b);
    }
  }
}

}  // namespace
