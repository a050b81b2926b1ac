// LoadPicture: the header check, the colour map, the body decoder's edge cases and the
// endings of malformed members.

#include <gtest/gtest.h>

#include "picture/picture_rig.h"

namespace {

using vxtest::build_picture;
using vxtest::LoaderRig;
using vxtest::RawPicture;
using vxtest::solid_body;
using vxtest::stored_body;

std::vector<uint8_t> grey_cmap(size_t entries) {
  return std::vector<uint8_t>(entries * 3, 0x80);
}

// --- Colour map ------------------------------------------------------------------------

struct PaletteCase {
  const char* name;
  uint8_t planes;
  std::vector<uint8_t> cmap;
};

TEST(PictureLoader, ColourMapTruncatesIntoTheTarget) {
  std::vector<uint8_t> small(48);
  for (size_t i = 0; i < small.size(); ++i) {
    small[i] = static_cast<uint8_t>(i * 5);
  }
  small[0] = 255;  // 63
  small[1] = 4;    // 1
  small[2] = 3;    // 0
  std::vector<uint8_t> full(768);
  for (size_t i = 0; i < full.size(); ++i) {
    full[i] = static_cast<uint8_t>(255 - i);
  }
  const PaletteCase cases[] = {
      {"16 colours", 4, small},
      {"256 colours", 8, full},
      {"16 colours from a 256-entry chunk", 4, full},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoaderRig rig;
    RawPicture p;
    p.planes = c.planes;
    p.cmap = c.cmap;
    p.body = solid_body(c.planes == 8 ? 320 : 40, c.planes == 8 ? 200 : 800, 1);
    ASSERT_EQ(rig.load({{"P.LBM", build_picture(p)}}, "P.LBM"), -1);
    const size_t used = 3u << c.planes;
    const auto& target = rig.palette.target();
    for (size_t i = 0; i < target.size(); ++i) {
      const uint8_t want = i < used ? static_cast<uint8_t>(c.cmap[i] >> 2) : 0;
      ASSERT_EQ(target[i], want) << "byte " << i;
    }
    // Faded in: what the DAC shows is the target.
    EXPECT_EQ(rig.palette.current(), target);
    EXPECT_EQ(rig.machine().vga().dac().entries(), target);
  }
  LoaderRig rig;
  RawPicture p;
  p.cmap = small;
  p.body = solid_body(40, 800, 1);
  ASSERT_EQ(rig.load({{"P.LBM", build_picture(p)}}, "P.LBM"), -1);
  EXPECT_EQ(rig.palette.target()[0], 63);
  EXPECT_EQ(rig.palette.target()[1], 1);
  EXPECT_EQ(rig.palette.target()[2], 0);
}

// --- Body decoding ---------------------------------------------------------------------

struct Expect {
  int plane;  // -1: the 256-colour window
  uint16_t offset;
  uint8_t value;
};
struct BodyCase {
  const char* name;
  uint8_t planes;
  std::vector<uint8_t> body;  // followed by zero rows until the frame is full
  std::vector<Expect> expect;
  uint8_t compression = 1;
};

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

TEST(PictureLoader, BodyDecoding) {
  const BodyCase cases[] = {
      {"80h writes nothing and the next byte is a control byte",
       4,
       {0x80, 0x01, 0xAA, 0xBB, 0x80, 0x80, 0xDB, 0xCC},
       {{0, 0, 0xAA}, {0, 1, 0xBB}, {0, 2, 0xCC}, {0, 39, 0xCC}, {1, 0, 0x00}}},
      {"an overshoot in plane 3 moves the next row",
       4,
       {0xD9, 0x01, 0xD9, 0x01, 0xD9, 0x01, 0xD1, 0xF0,   // row 0; plane 3 writes 48
        0xD9, 0x02, 0xD9, 0x02, 0xD9, 0x02, 0xD9, 0x02},  // row 1 from offset 48
       {{0, 39, 0x01}, {0, 40, 0x00}, {0, 48, 0x02}, {3, 47, 0xF0}, {3, 48, 0x02}}},
      {"an overshoot in plane 0 leaves the row start where plane 3 ended",
       4,
       {0xD1, 0x0A, 0xD9, 0x0B, 0xD9, 0x0B, 0xD9, 0x0B,   // plane 0 writes 48
        0xD9, 0x0C, 0xD9, 0x0C, 0xD9, 0x0C, 0xD9, 0x0C},  // row 1 from offset 40
       {{0, 39, 0x0A}, {0, 40, 0x0C}, {1, 40, 0x0C}, {3, 40, 0x0C}, {3, 80, 0x00}}},
      {"an overshoot in plane 3 of a later row leaves the other planes' bytes behind it clear",
       4,
       {0xD9, 0x01, 0xD9, 0x01, 0xD9, 0x01, 0xD9, 0x01,   // row 0
        0xD9, 0x02, 0xD9, 0x02, 0xD9, 0x02, 0xD9, 0x02,   // row 1
        0xD9, 0x03, 0xD9, 0x03, 0xD9, 0x03, 0xD1, 0xF0,   // row 2; plane 3 writes 48
        0xD9, 0x0C, 0xD9, 0x0C, 0xD9, 0x0C, 0xD9, 0x0C},  // row 3 from offset 128
       {{0, 119, 0x03},
        {0, 120, 0x00},
        {1, 127, 0x00},
        {2, 120, 0x00},
        {3, 127, 0xF0},
        {0, 128, 0x0C},
        {3, 167, 0x0C}}},
      {"a literal run is copied byte for byte",
       4,
       {0x02, 0x10, 0x20, 0x30, 0xDC, 0x40},
       {{0, 0, 0x10}, {0, 1, 0x20}, {0, 2, 0x30}, {0, 3, 0x40}, {0, 39, 0x40}}},
      {"256 colours: a run is not cut at the row end",
       8,
       {0x81, 0x05, 0x81, 0x05, 0x81, 0x05,  // 384 bytes for a 320-byte row
        0x00, 0x06},
       {{-1, 383, 0x05}, {-1, 384, 0x06}, {-1, 385, 0x00}}},
      // Compression 0: rows as they stand, control bytes and all.
      {"stored rows, plane by plane",
       4,
       concat({stored_body(40, 1, 0x81),
               stored_body(40, 1, 0x02),
               stored_body(40, 1, 0x80),
               stored_body(40, 1, 0xFF),
               {0x11}}),
       {{0, 0, 0x81},
        {0, 39, 0x81},
        {1, 39, 0x02},
        {2, 0, 0x80},
        {3, 39, 0xFF},
        {0, 40, 0x11},
        {0, 41, 0x00}},
       0},
      {"stored rows, 256 colours",
       8,
       concat({stored_body(320, 1, 0xC7), {0x01, 0x02}}),
       {{-1, 0, 0xC7}, {-1, 319, 0xC7}, {-1, 320, 0x01}, {-1, 321, 0x02}},
       0},
      {"an unknown compression byte is read as ByteRun1",
       4,
       {0x02, 0x10, 0x20, 0x30, 0xDC, 0x40},
       {{0, 0, 0x10}, {0, 3, 0x40}, {0, 39, 0x40}},
       2},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoaderRig rig;
    RawPicture p;
    p.planes = c.planes;
    p.cmap = grey_cmap(c.planes == 8 ? 256 : 16);
    p.compression = c.compression;
    p.body = c.body;
    const auto rest = c.compression == 0
                          ? stored_body(c.planes == 8 ? 320 : 40, c.planes == 8 ? 200 : 800, 0)
                          : solid_body(c.planes == 8 ? 320 : 40, c.planes == 8 ? 200 : 800, 0);
    p.body.insert(p.body.end(), rest.begin(), rest.end());
    // A picture before it leaves every byte to be cleared: what the body skips reads 0.
    RawPicture before = p;
    before.compression = 1;
    before.body = solid_body(c.planes == 8 ? 320 : 40, c.planes == 8 ? 200 : 800, 0xA5);
    const std::vector<container::MemberData> members = {{"B.LBM", build_picture(before)},
                                                        {"P.LBM", build_picture(p)}};
    ASSERT_EQ(rig.load(members, "B.LBM"), -1);
    ASSERT_EQ(rig.load(members, "P.LBM"), -1);
    for (const Expect& e : c.expect) {
      const uint8_t got =
          e.plane < 0 ? rig.vga().chunky_byte(e.offset) : rig.vga().plane(e.plane, e.offset);
      EXPECT_EQ(got, e.value) << "plane " << e.plane << " offset " << e.offset;
    }
  }
}

// The body as the loader writes it, byte by byte: each plane's segment from the row's start
// until at least a row is written (runs are not cut), the next row from where the last
// segment ended, until a row starts at or past the frame's end; offsets wrap at 64 KB.
// `rows` counts the rows.
std::vector<std::vector<uint8_t>> written_by(const std::vector<uint8_t>& body, size_t memories,
                                             uint32_t row_bytes, uint32_t frame_bytes,
                                             size_t& rows) {
  std::vector<std::vector<uint8_t>> memory(memories, std::vector<uint8_t>(0x10000));
  size_t in = 0;
  uint16_t offset = 0;
  rows = 0;
  do {
    ++rows;
    const uint16_t row_start = offset;
    for (std::vector<uint8_t>& bytes : memory) {
      offset = row_start;
      for (uint32_t written = 0; written < row_bytes;) {
        const uint8_t n = body.at(in++);
        const uint32_t count = n < 0x80 ? n + 1u : n == 0x80 ? 0 : 257u - n;
        const uint8_t fill = n > 0x80 ? body.at(in++) : 0;
        for (uint32_t i = 0; i < count; ++i, ++written) {
          bytes[offset++] = n < 0x80 ? body.at(in++) : fill;
        }
      }
    }
  } while (offset < frame_bytes);
  return memory;
}

// Runs of every length, literal and filled, many to a row and crossing rows, the stream's
// refills and the planes: every byte of display memory as written byte by byte, and the
// map mask written for every plane of every row, with a tap watching the ports or none.
TEST(PictureLoader, RunsOfEveryLengthLandWholeAndAlone) {
  std::vector<uint8_t> runs;
  for (int pass = 0; pass < 3; ++pass) {
    for (uint32_t length = 1; length <= 128; ++length) {
      runs.push_back(static_cast<uint8_t>(length - 1));
      for (uint32_t i = 0; i < length; ++i) {
        runs.push_back(static_cast<uint8_t>(length * 7 + i + pass));
      }
      if (length >= 2) {
        runs.push_back(static_cast<uint8_t>(257 - length));
        runs.push_back(static_cast<uint8_t>(length + pass));
      }
      if (length % 16 == 0) {
        runs.push_back(0x80);
      }
    }
  }
  for (const auto& [planes, tapped] : {std::pair{uint8_t{4}, false}, std::pair{uint8_t{4}, true},
                                       std::pair{uint8_t{8}, false}, std::pair{uint8_t{8}, true}}) {
    SCOPED_TRACE(planes == 8 ? "256 colours" : "16 colours");
    SCOPED_TRACE(tapped ? "a tap on the ports" : "no tap");
    const uint16_t row_bytes = planes == 8 ? 320 : 40;
    const uint16_t rows = planes == 8 ? 200 : 800;
    LoaderRig rig;
    std::vector<std::pair<uint16_t, uint8_t>> sequencer;  // what the tap saw of 3C4h and 3C5h
    if (tapped) {
      rig.machine().ports().set_write_tap([&sequencer](uint16_t port, uint8_t value) {
        if (port == platform::kSequencerIndex || port == platform::kSequencerData) {
          sequencer.emplace_back(port, value);
        }
      });
    }
    RawPicture p;
    p.planes = planes;
    p.cmap = grey_cmap(planes == 8 ? 256 : 16);
    p.body = concat({runs, solid_body(row_bytes, rows, 0)});
    // A picture before it leaves every byte to be cleared.
    RawPicture before = p;
    before.body = solid_body(row_bytes, rows, 0xA5);
    const std::vector<container::MemberData> members = {{"B.LBM", build_picture(before)},
                                                        {"P.LBM", build_picture(p)}};
    ASSERT_EQ(rig.load(members, "B.LBM"), -1);
    sequencer.clear();
    ASSERT_EQ(rig.load(members, "P.LBM"), -1);
    rig.machine().ports().set_write_tap(nullptr);
    size_t rows_written = 0;
    const auto expected = written_by(p.body, planes == 8 ? 1 : 4, row_bytes,
                                     planes == 8 ? 64000 : 8000, rows_written);
    if (tapped) {
      std::vector<std::pair<uint16_t, uint8_t>> wanted;
      for (size_t row = 0; planes == 4 && row < rows_written; ++row) {
        for (uint8_t plane = 0; plane < 4; ++plane) {
          wanted.emplace_back(platform::kSequencerIndex, 2);
          wanted.emplace_back(platform::kSequencerData, static_cast<uint8_t>(1u << plane));
        }
      }
      EXPECT_EQ(sequencer, wanted);
    }
    for (size_t k = 0; k < expected.size(); ++k) {
      const auto& got = planes == 8 ? rig.vga().chunky_bytes() : rig.vga().plane_bytes(int(k));
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], expected[k][i]) << "memory " << k << " offset " << i;
      }
    }
    // The sequencer as the last row's port writes leave it, watched or not: the mask at
    // plane 3 and the index at the mask, so that a data write still reaches it.
    if (planes == 4) {
      EXPECT_EQ(rig.vga().map_mask(), 0x08);
      rig.machine().out(platform::kSequencerData, 0x03);
      EXPECT_EQ(rig.vga().map_mask(), 0x03);
    }
  }
}

TEST(PictureLoader, StopsWhenTheFrameIsFull) {
  LoaderRig rig;
  RawPicture p;
  p.cmap = grey_cmap(16);
  p.body = solid_body(40, 800, 0x11);
  p.body.insert(p.body.end(), {0x81, 0xEE, 0x81, 0xEE});  // never read
  ASSERT_EQ(rig.load({{"P.LBM", build_picture(p)}}, "P.LBM"), -1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rig.vga().plane(k, 7999), 0x11);
    EXPECT_EQ(rig.vga().plane(k, 8000), 0x00);
  }
}

TEST(PictureLoader, EveryModeOfTheTable) {
  struct ModeCase {
    uint16_t width, height;
    uint8_t planes, mode;
    uint16_t row_bytes, frame_bytes;
  };
  const ModeCase cases[] = {{320, 200, 4, 0x0D, 40, 8000},
                            {640, 350, 4, 0x10, 80, 28000},
                            {640, 480, 4, 0x12, 80, 38400},
                            {320, 200, 8, 0x13, 320, 64000}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << int(c.planes));
    LoaderRig rig;
    RawPicture p{c.width, c.height, c.planes, grey_cmap(c.planes == 8 ? 256 : 16), {}, {}, 1, 0};
    p.body = solid_body(c.row_bytes, static_cast<uint16_t>(c.planes == 8 ? c.height : c.height * 4),
                        0x3C);
    ASSERT_EQ(rig.load({{"P.LBM", build_picture(p)}}, "P.LBM"), -1);
    EXPECT_EQ(rig.host.modes_set(), std::vector<uint8_t>{c.mode});
    EXPECT_EQ(rig.loader.geometry().row_bytes, c.row_bytes);
    EXPECT_EQ(rig.loader.geometry().frame_bytes, c.frame_bytes);
    const auto& regs = rig.machine().vga().palette_registers();
    for (uint8_t i = 0; i < 16; ++i) {
      EXPECT_EQ(regs[i], i);
    }
    EXPECT_EQ(regs[16], 0);
    const uint16_t last = static_cast<uint16_t>(c.frame_bytes - 1);
    EXPECT_EQ(c.planes == 8 ? rig.vga().chunky_byte(last) : rig.vga().plane(3, last), 0x3C);
  }
}

// --- Tags ------------------------------------------------------------------------------

TEST(PictureLoader, TagSearch) {
  // "BBODY" with its first "B" two bytes before the end of the first 16 KB fill: the
  // attempt at the first "B" fails in the next fill, and the search starts again at the
  // second "B", re-read from the file.
  {
    SCOPED_TRACE("a tag straddling a refill after a false start");
    LoaderRig rig;
    RawPicture p;
    p.cmap = grey_cmap(16);
    std::vector<uint8_t> filler(16279, 0x20);
    filler.back() = 'B';
    vxtest::put_chunk(p.extra, "DPPS", filler);
    p.body = solid_body(40, 800, 0x5A);
    const auto bytes = build_picture(p);
    ASSERT_EQ(bytes[16382], 'B');
    ASSERT_EQ(bytes[16383], 'B');
    ASSERT_EQ(bytes[16384], 'O');
    ASSERT_EQ(rig.load({{"P.LBM", bytes}}, "P.LBM"), -1);
    EXPECT_EQ(rig.vga().plane(0, 0), 0x5A);
    EXPECT_EQ(rig.vga().plane(3, 7999), 0x5A);
  }
  {
    SCOPED_TRACE("a tag inside an earlier chunk's data is the one found");
    LoaderRig rig;
    RawPicture p;
    p.cmap = grey_cmap(16);
    std::vector<uint8_t> inner;
    vxtest::put_chunk(inner, "BODY", solid_body(40, 800, 0x11));
    vxtest::put_chunk(p.extra, "DPPS", inner);
    p.body = solid_body(40, 800, 0x22);
    ASSERT_EQ(rig.load({{"P.LBM", build_picture(p)}}, "P.LBM"), -1);
    EXPECT_EQ(rig.vga().plane(0, 0), 0x11);
    EXPECT_EQ(rig.vga().plane(2, 4000), 0x11);
  }
}

// --- Refusals and endings --------------------------------------------------------------

TEST(PictureLoader, RefusedBeforeAnyFadeOrModeChange) {
  struct Size {
    uint16_t width, height;
    uint8_t planes;
  };
  for (const Size s : {Size{640, 480, 8}, Size{320, 200, 1}, Size{320, 201, 4}, Size{640, 400, 4},
                       Size{200, 320, 4}}) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << int(s.planes));
    LoaderRig rig;
    const screen::PaletteBytes before = rig.palette.current();
    RawPicture p{s.width, s.height, s.planes, grey_cmap(256), {}, solid_body(80, 4000, 1)};
    EXPECT_EQ(rig.load({{"P.LBM", build_picture(p)}}, "P.LBM"), container::kMsgUnknownLbm);
    EXPECT_TRUE(rig.host.modes_set().empty());
    EXPECT_EQ(rig.machine().vga().dac().loads(), 0u);
    EXPECT_EQ(rig.palette.current(), before);
  }
}

TEST(PictureLoader, MalformedMembersEndWithAFileError) {
  RawPicture whole;
  whole.cmap = grey_cmap(16);
  whole.body = solid_body(40, 800, 0x33);
  RawPicture no_cmap = whole;
  no_cmap.cmap.clear();
  RawPicture no_body = whole;
  no_body.body.clear();
  RawPicture short_body = whole;
  short_body.body.resize(whole.body.size() / 2);
  RawPicture short_stored = whole;
  short_stored.compression = 0;
  short_stored.body = stored_body(40, 400, 0x33);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* load;
  };
  const Case cases[] = {
      {"no CMAP chunk", build_picture(no_cmap), "P.LBM"},
      {"no BODY chunk", build_picture(no_body), "P.LBM"},
      {"a body cut short at the end of the container", build_picture(short_body), "P.LBM"},
      {"stored rows cut short at the end of the container", build_picture(short_stored), "P.LBM"},
      {"no such member", build_picture(whole), "OTHER.LBM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoaderRig rig;
    EXPECT_EQ(rig.load({{"P.LBM", c.bytes}}, c.load), container::kMsgFileError);
  }
}

// --- Display memory runs ---------------------------------------------------------------

TEST(VgaMemoryRuns, WrapAtTheEndOfTheWindowAndFollowTheMapMask) {
  platform::VgaMemory mem;
  mem.set_map_mask(0x05);
  mem.fill(0xFFFE, 0x77, 4);
  const uint8_t src[3] = {1, 2, 3};
  mem.copy(0xFFFF, src, 3);
  for (int k : {0, 2}) {
    EXPECT_EQ(mem.plane(k, 0xFFFE), 0x77);
    EXPECT_EQ(mem.plane(k, 0xFFFF), 1);
    EXPECT_EQ(mem.plane(k, 0), 2);
    EXPECT_EQ(mem.plane(k, 1), 3);
  }
  EXPECT_EQ(mem.plane(1, 0xFFFE), 0);
  EXPECT_EQ(mem.plane(3, 0), 0);
  mem.set_chunky(true);
  mem.fill(0xFFFF, 0x42, 2);
  EXPECT_EQ(mem.chunky_byte(0xFFFF), 0x42);
  EXPECT_EQ(mem.chunky_byte(0), 0x42);
}

}  // namespace
