// The emulated VGA: planes and the map mask, mode 13h bytes, the DAC's index and data
// ports, mode sets, the rendered colour of a pixel, and the retrace bit's pacing.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/vga/render.h"
#include "support/test_machine.h"

namespace {

constexpr std::array<uint8_t, 17> kIdentity = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                               9, 10, 11, 12, 13, 14, 15, 0};

void set_map_mask(platform::Machine& m, uint8_t mask) {
  m.out(0x3C4, 2);
  m.out(0x3C5, mask);
}

void set_dac(platform::Machine& m, uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  m.out(0x3C8, index);
  m.out(0x3C9, r);
  m.out(0x3C9, g);
  m.out(0x3C9, b);
}

uint32_t pixel(const hosts::HeadlessHost& host, int x, int y) {
  return host.frame_pixels()[static_cast<size_t>(y * host.frame_width() + x)];
}

TEST(Vga, MapMaskSelectsThePlanesWritten) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x12);
  const uint8_t masks[] = {0x01, 0x05, 0x0A, 0x0F, 0x00};
  uint16_t offset = 100;
  for (uint8_t mask : masks) {
    SCOPED_TRACE(static_cast<int>(mask));
    set_map_mask(m, mask);
    m.write_display(offset, 0xA5);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(m.vga().memory().plane(k, offset), (mask >> k) & 1 ? 0xA5 : 0x00) << k;
    }
    ++offset;
  }
  // The mask stays until changed; other sequencer registers leave it alone.
  set_map_mask(m, 0x04);
  m.out(0x3C4, 1);
  m.out(0x3C5, 0x0F);
  EXPECT_EQ(m.vga().memory().map_mask(), 0x04);
}

TEST(Vga, ModeSetClearsMemoryAndEnablesAllPlanes) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x12);
  set_map_mask(m, 0x02);
  m.write_display(0, 0xFF);
  m.write_display(38399, 0x11);
  m.set_video_mode(0x0D);
  EXPECT_EQ(m.vga().memory().map_mask(), 0x0F);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(m.vga().memory().plane(k, 0), 0);
    EXPECT_EQ(m.vga().memory().plane(k, 38399), 0);
  }
  m.write_display(5, 0x3C);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(m.vga().memory().plane(k, 5), 0x3C);
  }
  EXPECT_EQ(tm.host.modes_set(), (std::vector<uint8_t>{0x12, 0x0D}));
}

TEST(Vga, Mode13hWritesOneBytePerPixel) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x13);
  set_map_mask(m, 0x01);  // not consulted in this mode
  m.write_display(320 * 3 + 5, 200);
  EXPECT_EQ(m.vga().memory().chunky_byte(965), 200);
  set_dac(m, 200, 1, 2, 3);
  m.present();
  ASSERT_EQ(tm.host.frame_width(), 320);
  ASSERT_EQ(tm.host.frame_height(), 200);
  EXPECT_EQ(pixel(tm.host, 5, 3), 0x04080Cu);
  EXPECT_EQ(pixel(tm.host, 4, 3), 0x000000u);
}

TEST(Vga, PlanarPixelGoesThroughPaletteRegisterAndDac) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x12);
  m.set_all_palette_registers(kIdentity);
  set_dac(m, 10, 63, 0, 21);
  // Pixel value 10 (planes 1 and 3) at x = 9, y = 2: byte 80 * 2 + 1, bit 6.
  set_map_mask(m, 0x0A);
  m.write_display(161, 0x40);
  m.present();
  ASSERT_EQ(tm.host.frame_width(), 640);
  EXPECT_EQ(pixel(tm.host, 9, 2), 0xFF0055u);
  EXPECT_EQ(pixel(tm.host, 8, 2), 0x000000u);
  // A palette register sends the value to another DAC entry.
  std::array<uint8_t, 17> regs = kIdentity;
  regs[10] = 1;
  set_dac(m, 1, 0, 63, 0);
  m.set_all_palette_registers(regs);
  m.present();
  EXPECT_EQ(pixel(tm.host, 9, 2), 0x00FF00u);
}

TEST(Dac, IndexAutoIncrementsAndWraps) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  const platform::Dac& dac = m.vga().dac();
  const uint32_t loads = dac.loads();
  m.out(0x3C8, 254);
  const uint8_t values[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9};  // entries 254, 255, 0
  for (uint8_t v : values) {
    m.out(0x3C9, v);
  }
  EXPECT_EQ(dac.entries()[254 * 3 + 2], 3);
  EXPECT_EQ(dac.entries()[255 * 3 + 0], 4);
  EXPECT_EQ(dac.entries()[255 * 3 + 2], 0x3F);  // six bits kept
  EXPECT_EQ(dac.entries()[0], 7);
  EXPECT_EQ(dac.index(), 1);
  EXPECT_EQ(dac.loads(), loads + 1);  // entry 255 was completed once
  // A new index restarts the component count.
  m.out(0x3C9, 11);
  m.out(0x3C8, 3);
  m.out(0x3C9, 12);
  EXPECT_EQ(dac.entries()[3 * 3], 12);
  EXPECT_EQ(dac.entries()[1 * 3], 11);
}

// A clear zeroes only the pages written since the last one: every way of writing must be
// noted, page boundaries and the window's wrap included, and again after a clear.
TEST(Vga, ClearZeroesWhatEveryKindOfWriteChanged) {
  platform::VgaMemory mem;
  auto all_zero = [&] {
    for (uint32_t at = 0; at < platform::VgaMemory::kPlaneSize; ++at) {
      const auto o = static_cast<uint16_t>(at);
      if (mem.chunky_byte(o) != 0 || mem.plane(0, o) != 0 || mem.plane(1, o) != 0 ||
          mem.plane(2, o) != 0 || mem.plane(3, o) != 0) {
        return false;
      }
    }
    return true;
  };
  const uint8_t src[6] = {1, 2, 3, 4, 5, 6};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    mem.set_chunky(false);
    mem.set_map_mask(0x0F);
    mem.write(static_cast<uint16_t>(0x0FFF + pass), 0x11);
    mem.fill(0xFFF0, 0x22, 0x20);  // wraps to the window's start
    mem.set_map_mask(0x06);
    mem.copy(0x7FFD, src, 6);  // across a page boundary
    mem.set_map_mask(0x08);
    auto plane3 = mem.open_span(0x2FFF);
    ASSERT_NE(plane3.base, nullptr);
    std::fill(plane3.base + 0x2FFF, plane3.base + 0x4001, 0x33);
    plane3.end = 0x4001;
    mem.close_span(plane3);
    mem.set_map_mask(0x03);
    EXPECT_EQ(mem.open_span(0).base, nullptr);  // two planes: no single memory
    mem.set_chunky(true);
    mem.write(0x9000, 0x44);
    mem.fill(0xFFFF, 0x55, 2);
    auto chunky = mem.open_span(0xF000);
    std::fill(chunky.base + 0xF000, chunky.base + 0x10000, 0x66);
    chunky.end = 0x10000;
    mem.close_span(chunky);
    EXPECT_FALSE(all_zero());
    mem.clear();
    EXPECT_TRUE(all_zero());
  }
}

// A clear leaves its zeroing to be done when the memory is looked at or written in the
// middle of what it cleared, and a gapless run from the start of that span moves the span
// instead. Whatever the order of clears, writes of every kind and looks, the memory says
// what one cleared at once would: a long random run against a model.
TEST(Vga, ClearedMemoryReadsAsZeroWhateverWritesFollow) {
  platform::VgaMemory mem;
  std::array<std::vector<uint8_t>, 5> model;  // the four planes, then the chunky window
  model.fill(std::vector<uint8_t>(platform::VgaMemory::kPlaneSize, 0));
  bool chunky = false;
  uint8_t mask = 0x0F;
  // Applies one CPU write to the model, as the memory does.
  auto model_write = [&](uint32_t at, uint8_t value) {
    const auto o = static_cast<uint16_t>(at);
    if (chunky) {
      model[4][o] = value;
      return;
    }
    for (size_t k = 0; k < 4; ++k) {
      if (mask & (1u << k)) {
        model[k][o] = value;
      }
    }
  };
  auto same = [&](size_t k, uint16_t o) {
    return (k == 4 ? mem.chunky_byte(o) : mem.plane(static_cast<int>(k), o)) == model[k][o];
  };
  // The bytes just before and behind a write, where a write that moved the cleared span
  // wrongly would leave stale bytes.
  auto same_around = [&](uint32_t at, uint32_t n) {
    for (uint32_t d = 1; d <= 3; ++d) {
      for (size_t k = 0; k < 5; ++k) {
        if (!same(k, static_cast<uint16_t>(at - d)) ||
            !same(k, static_cast<uint16_t>(at + n + d - 1))) {
          return false;
        }
      }
    }
    return true;
  };
  std::mt19937 rng(43);
  uint32_t front = 0;  // where the last gapless run ended: the next one often starts there
  for (int step = 0; step < 20000; ++step) {
    SCOPED_TRACE(step);
    const uint32_t op = rng() % 16;
    const auto value = static_cast<uint8_t>(rng());
    // Often at the front, or just behind it, leaving a gap of a byte or two.
    const uint32_t pick = rng() % 6;
    const uint32_t at = (pick < 2   ? front
                         : pick < 3 ? front + 1 + rng() % 2
                                    : rng() % platform::VgaMemory::kPlaneSize) %
                        platform::VgaMemory::kPlaneSize;
    if (op == 0) {
      if (rng() % 2 == 0) {  // every byte written first, so that any left uncleared shows
        mem.set_chunky(false);
        mem.set_map_mask(0x0F);
        mem.fill(0, value, platform::VgaMemory::kPlaneSize);
        mem.set_chunky(true);
        mem.fill(0, value, platform::VgaMemory::kPlaneSize);
        mem.set_chunky(chunky);
        mem.set_map_mask(mask);
      }
      mem.clear();
      for (auto& m : model) {
        std::fill(m.begin(), m.end(), 0);
      }
      front = 0;
    } else if (op == 1) {
      chunky = rng() % 4 == 0;
      mem.set_chunky(chunky);
    } else if (op == 2) {
      mask = static_cast<uint8_t>(1u << (rng() % 4));
      if (rng() % 4 == 0) {
        mask = static_cast<uint8_t>(rng() & 0x0F);
      }
      mem.set_map_mask(mask);
    } else if (op == 3) {
      mem.write(static_cast<uint16_t>(at), value);
      model_write(at, value);
      ASSERT_TRUE(same_around(at, 1));
    } else if (op == 4) {
      const uint32_t n = rng() % (rng() % 8 == 0 ? 20000 : 300);
      mem.fill(static_cast<uint16_t>(at), value, n);
      for (uint32_t i = 0; i < n; ++i) {
        model_write(at + i, value);
      }
      ASSERT_TRUE(same_around(at, n));
    } else if (op == 5) {
      std::vector<uint8_t> src(rng() % 300);
      for (uint8_t& b : src) {
        b = static_cast<uint8_t>(rng());
      }
      mem.copy(static_cast<uint16_t>(at), src.data(), static_cast<uint32_t>(src.size()));
      for (size_t i = 0; i < src.size(); ++i) {
        model_write(at + static_cast<uint32_t>(i), src[i]);
      }
      ASSERT_TRUE(same_around(at, static_cast<uint32_t>(src.size())));
    } else if (op < 12) {
      // Runs stored by a writer of its own in spans, as the picture body is: pieces in one
      // memory or another as the map mask changes, a piece often going on where the span
      // of its memory ended; nothing looks until every span is closed.
      std::array<platform::VgaMemory::DirectSpan, platform::VgaMemory::kMemories> spans{};
      std::vector<std::pair<uint32_t, uint32_t>> pieces;  // where and how much
      for (uint32_t piece = 0, count = 1 + rng() % 6; piece < count; ++piece) {
        if (!chunky && rng() % 2 == 0) {
          mask = static_cast<uint8_t>(1u << (rng() % 4));
          mem.set_map_mask(mask);
        }
        const size_t k = mem.single_memory();
        if (k == platform::VgaMemory::kNoMemory) {
          continue;
        }
        auto& span = spans[k];
        if (span.base == nullptr || span.end == platform::VgaMemory::kPlaneSize || rng() % 3 == 0) {
          mem.close_span(span);
          span = mem.open_span(static_cast<uint16_t>(piece == 0 ? at : rng() % 0x10000));
        }
        const uint32_t from = span.end;
        const uint32_t n = std::min<uint32_t>(platform::VgaMemory::kPlaneSize - from, rng() % 2000);
        for (uint32_t i = 0; i < n; ++i) {
          span.base[from + i] = static_cast<uint8_t>(value + i);
          model_write(from + i, static_cast<uint8_t>(value + i));
        }
        span.end = from + n;
        pieces.emplace_back(from, n);
        front = from + n;
      }
      for (auto& span : spans) {
        mem.close_span(span);
      }
      for (const auto& [from, n] : pieces) {
        ASSERT_TRUE(same_around(from, n));
      }
    } else {  // a look at one byte
      const size_t k = rng() % 5;
      const auto o = static_cast<uint16_t>(rng() % 3 == 0 ? front - 4 + rng() % 8 : rng());
      ASSERT_TRUE(same(k, o)) << "memory " << k << " at " << o;
    }
  }
  for (size_t k = 0; k < 5; ++k) {
    for (uint32_t at = 0; at < platform::VgaMemory::kPlaneSize; ++at) {
      ASSERT_TRUE(same(k, static_cast<uint16_t>(at))) << "memory " << k << " at " << at;
    }
  }
}

// The renderer makes again only what changed in display memory, and says where: each frame
// is the picture a renderer that draws everything makes, and the frame before it is the
// same outside the rectangle it names.
TEST(Render, EachFrameIsTheWholePictureAndNamesWhereItChanged) {
  for (const uint8_t mode : {0x12, 0x0D, 0x10, 0x13}) {
    SCOPED_TRACE(static_cast<int>(mode));
    platform::Vga vga;
    vga.set_mode(mode);
    vga.set_all_palette_registers(kIdentity);
    platform::VgaRenderer renderer;
    std::vector<uint32_t> before;
    uint64_t serial = 0;
    uint32_t seed = 12345;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    for (int round = 0; round < 200; ++round) {
      SCOPED_TRACE(round);
      const uint32_t what = next() % 16;
      if (what == 0) {
        vga.dac().write_index(static_cast<uint8_t>(next()));
        vga.dac().write_data(static_cast<uint8_t>(next()));
      } else if (what == 1) {
        std::array<uint8_t, 17> regs = kIdentity;
        regs[next() % 16] = static_cast<uint8_t>(next() % 64);
        vga.set_all_palette_registers(regs);
      } else if (what == 2 && round % 50 == 0) {
        vga.set_mode(mode);  // display memory cleared, the default colours
      } else if (what < 6) {
        // Nothing changed, or only part of what a page turn writes: a column.
        const uint16_t column = static_cast<uint16_t>(next() % 80);
        for (uint16_t r = 0; r < 100; ++r) {
          vga.memory().write(static_cast<uint16_t>(0x0F00 + r * 80 + column),
                             static_cast<uint8_t>(next()));
        }
      } else {
        vga.memory().set_map_mask(static_cast<uint8_t>(next() % 16));
        const uint32_t writes = next() % 40;
        for (uint32_t i = 0; i < writes; ++i) {
          const uint16_t at = static_cast<uint16_t>(next());
          switch (next() % 3) {
            case 0:
              vga.memory().write(at, static_cast<uint8_t>(next()));
              break;
            case 1:
              vga.memory().fill(at, static_cast<uint8_t>(next()), next() % 300);
              break;
            default: {
              const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, static_cast<uint8_t>(next())};
              vga.memory().copy(at, bytes, 7);
            }
          }
        }
      }
      const platform::Frame frame = renderer.render(vga);
      platform::VgaRenderer whole;
      const platform::Frame expected = whole.render(vga);
      ASSERT_EQ(frame.width, expected.width);
      ASSERT_EQ(frame.height, expected.height);
      const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
      ASSERT_TRUE(std::equal(frame.pixels, frame.pixels + count, expected.pixels));
      EXPECT_EQ(frame.serial, ++serial);
      if (before.size() == count) {
        const platform::FrameRect& c = frame.changed;
        for (int y = 0; y < frame.height; ++y) {
          for (int x = 0; x < frame.width; ++x) {
            if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) {
              continue;
            }
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x);
            ASSERT_EQ(frame.pixels[i], before[i]) << x << "," << y;
          }
        }
      }
      before.assign(frame.pixels, frame.pixels + count);
    }
  }
}

TEST(Render, AColumnWrittenIsTheOnlyPartRenderedAgain) {
  platform::Vga vga;
  vga.set_mode(0x12);
  platform::VgaRenderer renderer;
  renderer.render(vga);
  for (uint16_t r = 0; r < 384; ++r) {
    vga.memory().write(static_cast<uint16_t>(0x0F00 + r * 80 + 79), 0xFF);
  }
  const platform::Frame frame = renderer.render(vga);
  EXPECT_EQ(frame.changed.x, 79 * 8);
  EXPECT_EQ(frame.changed.w, 8);
  EXPECT_EQ(frame.changed.y, 48);
  EXPECT_EQ(frame.changed.h, 384);
  EXPECT_EQ(renderer.render(vga).changed.w, 0) << "nothing changed since";
}

TEST(Retrace, OneFullDacLoadPerFrame) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x12);
  const uint64_t period = m.frame_period_us();
  EXPECT_EQ(period, 1000000u / 60);
  std::vector<uint64_t> frames;
  const uint32_t loads = m.vga().dac().loads();
  for (int step = 0; step < 8; ++step) {
    while ((m.in(0x3DA) & 0x09) != 0x09) {
    }
    frames.push_back(tm.host.now_us() / period);
    m.out(0x3C8, 0);
    for (int i = 0; i < 768; ++i) {
      m.out(0x3C9, static_cast<uint8_t>(step));
    }
  }
  EXPECT_EQ(m.vga().dac().loads(), loads + 8);
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i], frames[i - 1] + 1) << i;  // each load in the next frame
  }
}

TEST(Retrace, FramesLostToAStallAreCaughtUp) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x12);
  const uint64_t period = m.frame_period_us();
  const auto wait_retrace = [&m] {
    while ((m.in(0x3DA) & 0x09) != 0x09) {
    }
  };
  wait_retrace();
  wait_retrace();
  const uint64_t before = tm.host.now_us();
  tm.host.advance_us(3 * period);  // the host was busy for three frames
  const uint64_t after_stall = tm.host.now_us();
  for (int i = 0; i < 3; ++i) {
    wait_retrace();  // the three retraces owed come at once
  }
  EXPECT_EQ(tm.host.now_us(), after_stall);
  wait_retrace();  // then one per frame again
  EXPECT_EQ(tm.host.now_us() / period, before / period + 4);
  // A pause of the program's own (not the host's) longer than a tenth of a second starts
  // the count afresh instead.
  tm.host.advance_us(30 * period);
  const uint64_t long_after = tm.host.now_us();
  wait_retrace();
  EXPECT_EQ(tm.host.now_us(), long_after);
  wait_retrace();
  EXPECT_EQ(tm.host.now_us() / period, long_after / period + 1);
}

TEST(Delay, BackToBackDelaysKeepOneDeadline) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x12);
  m.delay_us(1000);
  const uint64_t start = tm.host.now_us();
  m.delay_us(3600);
  tm.host.advance_us(10000);  // showing a frame took 10 ms
  for (int i = 0; i < 4; ++i) {
    m.delay_us(3600);
  }
  EXPECT_EQ(tm.host.now_us(), start + 5 * 3600) << "18 ms in all, the 10 ms included";
  tm.host.advance_us(1000000);  // a long pause: the next delay counts from now
  const uint64_t later = tm.host.now_us();
  m.delay_us(3600);
  EXPECT_EQ(tm.host.now_us(), later + 3600);
}

// A host that shows a new frame while the machine waits, taking `show_us` on its clock
// each time, as a large window drawn in software on a busy machine does: the wait returns
// that much late.
class SlowShowingHost : public hosts::HeadlessHost {
 public:
  explicit SlowShowingHost(uint64_t show_us) : show_us_(show_us) {}
  void present(const platform::Frame& frame, bool visible, int x, int y) override {
    HeadlessHost::present(frame, visible, x, y);
    frame_waiting_ = true;
  }
  void sleep_until_us(uint64_t t_us) override {
    if (frame_waiting_ && t_us > now_us()) {  // shown only when the machine has to wait
      frame_waiting_ = false;
      advance_us(show_us_);
    }
    HeadlessHost::sleep_until_us(t_us);
  }

 private:
  uint64_t show_us_;
  bool frame_waiting_ = false;
};

TEST(Pacing, TimeTheHostSpendsShowingIsCaughtUpHoweverLong) {
  // The wipe's 80 delays and a 64-step fade keep their length on the clock when each
  // frame shown takes far longer than a step: they end at most one showing late.
  // (Before, a wait that came back over a quarter second late started the count afresh.)
  for (const uint64_t show_us : {20000u, 400000u}) {
    SCOPED_TRACE(show_us);
    vxtest::TempDir dir;
    SlowShowingHost host(show_us);
    platform::MachineConfig config;
    config.current_directory = dir.path();
    platform::Machine m(host, config);
    m.set_video_mode(0x12);
    host.advance_us(1000000);
    uint64_t start = host.now_us();
    for (int column = 0; column < 80; ++column) {
      m.out(0x3C8, 0);  // a changed screen to show
      m.out(0x3C9, static_cast<uint8_t>(column));
      m.delay_us(3600);
    }
    EXPECT_GE(host.now_us(), start + 80 * 3600);
    EXPECT_LE(host.now_us(), start + 80 * 3600 + show_us);

    host.advance_us(1000000);
    start = host.now_us();
    const uint64_t period = m.frame_period_us();
    for (int step = 0; step < 64; ++step) {
      while ((m.in(0x3DA) & 0x09) != 0x09) {
      }
      m.out(0x3C8, 0);
      for (int i = 0; i < 768; ++i) {
        m.out(0x3C9, static_cast<uint8_t>(step));
      }
    }
    // The first step is at once; the last one 63 frames later.
    EXPECT_GE(host.now_us() / period, start / period + 63);
    EXPECT_LE(host.now_us(), (start / period + 63) * period + period + show_us);
  }
}

TEST(Retrace, TextModeDoesNotWait) {
  // Text mode is the terminal: nothing shows the colours, so nothing paces their loads.
  vxtest::TestMachine tm;
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(tm.machine.in(0x3DA) & 0x09, 0x09);
  }
  EXPECT_EQ(tm.host.now_us(), 0u);
}

TEST(Frames, AnUnchangedScreenIsNotShownAgain) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x12);
  m.wait_frame();
  const uint64_t shown = tm.host.frames();
  for (int i = 0; i < 10; ++i) {
    m.wait_frame();
  }
  EXPECT_EQ(tm.host.frames(), shown) << "nothing changed";
  m.write_display(0, 0xFF);
  m.wait_frame();
  EXPECT_EQ(tm.host.frames(), shown + 1) << "display memory changed";
  m.out(0x3C8, 0);
  m.out(0x3C9, 63);
  m.wait_frame();
  EXPECT_EQ(tm.host.frames(), shown + 2) << "a colour changed";
  m.set_mouse_position(100, 100);
  m.wait_frame();
  EXPECT_EQ(tm.host.frames(), shown + 3) << "the pointer moved";
}

}  // namespace

// A pointer read tells the host when the machine next needs it whatever the input: at the
// next frame boundary while a change waits to be shown, never once the screen is shown.
TEST(Frames, APointerReadOwesATickOnlyForAScreenNotYetShown) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.set_video_mode(0x12);
  const uint64_t period = m.frame_period_us();
  std::vector<uint64_t> ticks;
  tm.host.set_poll_hook([&](platform::InputSink& input) { ticks.push_back(input.next_tick_us()); });
  m.wait_frame();
  m.mouse_status();
  m.write_display(0, 0xFF);
  const uint64_t read_at = tm.host.now_us();
  m.mouse_status();  // the change is owed at the next frame boundary
  m.wait_frame();    // ... and shown there
  m.mouse_status();
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0], platform::InputSink::kNoTick) << "the screen shown: nothing owed";
  EXPECT_EQ(ticks[1], (read_at / period + 1) * period);
  EXPECT_EQ(ticks[2], platform::InputSink::kNoTick);
}

// The read after one that brought input does not wait either: the program may still act on
// that input there (a panel key is a press at one read and a release at the next).
TEST(Frames, OnlyAReadAfterTwoWithoutInputIsIdle) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  int read = 0;
  tm.host.set_poll_hook([&](platform::InputSink& input) {
    if (++read == 3) {
      input.move_pointer(10, 10);
    }
  });
  std::vector<bool> idle;
  for (int i = 0; i < 6; ++i) {
    m.mouse_status();
    idle.push_back(tm.host.last_read_idle());
  }
  EXPECT_EQ(idle, (std::vector<bool>{true, true, true, false, true, true}));
}
