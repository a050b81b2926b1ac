// The member stream: refills at the buffer's end, big-endian words across a refill, the
// tag search with its back-up (inside the buffer and into the previous fill), and the end
// of the container file.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "container/container.h"
#include "container/member_stream.h"
#include "platform/dos/dos_files.h"
#include "support/test_engine.h"
#include "tools/rig/engine_error.h"

namespace {

using container::MemberStream;

constexpr size_t kFill = MemberStream::kBufferSize;

std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i] = static_cast<uint8_t>(i * 13 + (i >> 8) + 1);
  }
  return v;
}

void put(std::vector<uint8_t>& v, size_t at, const std::string& s) {
  if (v.size() < at + s.size()) {
    v.resize(at + s.size(), 0);
  }
  for (size_t i = 0; i < s.size(); ++i) {
    v[at + i] = static_cast<uint8_t>(s[i]);
  }
}

std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

struct StreamFixture {
  // The member of interest lies between two others, at an offset that is no multiple of
  // anything, so fills are counted from the member's first byte.
  explicit StreamFixture(const std::vector<uint8_t>& member, bool last = false) {
    std::vector<container::MemberData> members = {{"A.BIN", pattern(37)}, {"PIC.LBM", member}};
    if (!last) {
      members.push_back({"Z.BIN", pattern(20000)});
    }
    tm.write_container(members);
    const auto m = c.find_member("PIC.LBM");
    member_offset = tm.machine.dos().files().seek(m.handle, 0, 1).position;
    c.file_close(m.handle);
  }
  // The engine's clock moved on until the DOS file service, which saw the container at the
  // constructor's look-up, copies it at the next open (dos_files.h).
  void settle() { tm.host.advance_us(platform::DosFileCopies{}.settled_us); }
  // The member byte that the stream delivers next.
  uint32_t offset() const { return s.fill_start() + s.position() - member_offset; }

  template <typename F>
  std::optional<uint8_t> ending(F&& f) {
    try {
      f();
    } catch (const rig::EngineError& e) {
      return e.message();
    }
    return std::nullopt;
  }

  vxtest::TestEngine tm;
  container::Container& c = tm.engine.container();
  MemberStream& s = tm.engine.stream();
  uint32_t member_offset = 0;
};

TEST(MemberStream, NextByteAtTheBufferEndRefills) {
  const std::vector<uint8_t> m = pattern(40000);
  StreamFixture f(m);
  f.s.open("PIC.LBM");
  for (size_t i = 0; i < kFill - 1; ++i) {
    ASSERT_EQ(f.s.next_byte(), m[i]);
  }
  EXPECT_EQ(f.s.position(), kFill - 1);
  EXPECT_EQ(f.s.next_byte(), m[kFill - 1]);  // the last byte, then the refill
  EXPECT_EQ(f.s.position(), 0);
  EXPECT_EQ(f.s.fill_start(), f.member_offset + kFill);
  EXPECT_EQ(f.s.next_byte(), m[kFill]);
}

TEST(MemberStream, NextWordJoinsTwoFills) {
  const std::vector<uint8_t> m = pattern(40000);
  StreamFixture f(m);
  f.s.open("PIC.LBM");
  for (size_t i = 0; i < kFill - 1; ++i) {
    f.s.next_byte();
  }
  EXPECT_EQ(f.s.next_word(), (m[kFill - 1] << 8) | m[kFill]);
  EXPECT_EQ(f.s.next_word(), (m[kFill + 1] << 8) | m[kFill + 2]);
}

struct TagCase {
  const char* label;
  std::vector<uint8_t> member;
  std::vector<std::string> tags;  // searched in turn
  std::vector<uint32_t> after;    // member offset the stream stands at after each
};

void PrintTo(const TagCase& c, std::ostream* os) {
  *os << c.label;
}

std::vector<uint8_t> iff_header() {
  std::vector<uint8_t> v;
  put(v, 0, "FORM" + be32(1000) + "ILBM" + "BMHD" + be32(20));
  put(v, 20, std::string("\x01\x40\x00\xC8", 4));  // width 320, height 200
  return v;
}

// Zero filler with `text` placed at each given member offset.
std::vector<uint8_t> placed(size_t size, std::vector<std::pair<size_t, std::string>> parts) {
  std::vector<uint8_t> v(size, 0);
  for (const auto& [at, text] : parts) {
    put(v, at, text);
  }
  return v;
}

std::vector<TagCase> tag_cases() {
  std::vector<uint8_t> nested = iff_header();
  put(nested, 24, "..CMAP.." + std::string("CMAP") + be32(6) + "rgbrgb");
  return {
      {"bmhd_at_20", iff_header(), {"BMHD"}, {20}},
      {"bb_then_mhd", placed(64, {{3, "BBMHD"}}), {"BMHD"}, {12}},
      {"tags_in_turn",
       placed(80, {{4, "BMHD"}, {30, "CMAP"}, {50, "BODY"}}),
       {"BMHD", "CMAP", "BODY"},
       {12, 38, 58}},
      // Chunk boundaries are not respected: the first "CMAP" lies inside BMHD's data.
      {"inside_earlier_chunk", nested, {"BMHD", "CMAP"}, {20, 34}},
      {"match_spans_refill", placed(kFill + 64, {{kFill - 2, "BMHD"}}), {"BMHD"}, {kFill + 6}},
      {"match_starts_last_byte", placed(kFill + 64, {{kFill - 1, "BMHD"}}), {"BMHD"}, {kFill + 7}},
      {"fails_one_after_refill",
       placed(kFill + 64, {{kFill - 1, "B"}, {kFill, "BMHD"}}),
       {"BMHD"},
       {kFill + 8}},
      // "BM" ends the first fill, the attempt fails on the next fill's "B": the search
      // goes back into the previous fill (the "M") and finds the tag at the refill.
      {"back_into_previous_fill",
       placed(kFill + 64, {{kFill - 2, "BM"}, {kFill, "BMHD"}}),
       {"BMHD"},
       {kFill + 8}},
      {"back_three_into_previous_fill",
       placed(kFill + 64, {{kFill - 3, "BMH"}, {kFill, "BMHD"}}),
       {"BMHD"},
       {kFill + 8}},
      // The occurrence starts at the byte the search reads again from the file.
      {"found_at_reread_byte",
       placed(kFill + 64, {{kFill - 3, "AAA"}, {kFill, "AB"}}),
       {"AAAB"},
       {kFill - 2 + 8}},
      {"second_refill",
       placed(3 * kFill, {{2 * kFill - 2, "BM"}, {2 * kFill, "BMHD"}}),
       {"BMHD"},
       {2 * kFill + 8}},
  };
}

class FindTagTest : public testing::TestWithParam<TagCase> {};

TEST_P(FindTagTest, StopsBehindTheLength) {
  const TagCase& tc = GetParam();
  StreamFixture f(tc.member);
  f.s.open("PIC.LBM");
  for (size_t i = 0; i < tc.tags.size(); ++i) {
    SCOPED_TRACE(tc.tags[i]);
    f.s.find_tag(tc.tags[i]);
    EXPECT_EQ(f.offset(), tc.after[i]);
    ASSERT_LT(tc.after[i], tc.member.size());
    EXPECT_EQ(f.s.next_byte(), tc.member[tc.after[i]]);
    EXPECT_FALSE(f.s.past_end());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTagTest, testing::ValuesIn(tag_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MemberStream, BmhdWidthFollowsTheTag) {
  StreamFixture f(iff_header());
  f.s.open("PIC.LBM");
  f.s.find_tag("BMHD");
  EXPECT_EQ(f.s.next_word(), 320);
  EXPECT_EQ(f.s.next_word(), 200);
}

TEST(MemberStream, DeliversTheContainerBehindTheMember) {
  StreamFixture f(placed(10, {{0, "0123456789"}}));
  f.s.open("PIC.LBM");
  for (int i = 0; i < 10; ++i) {
    f.s.next_byte();
  }
  EXPECT_EQ(f.s.next_byte(), pattern(1)[0]);  // the first byte of the member behind it
  EXPECT_FALSE(f.s.past_end());
}

// Fills that the DOS file service's copy of the container serves in place deliver what
// fills read into the buffer do: every byte, past the member, the file's end and the stale
// bytes behind a short fill.
TEST(MemberStream, FillsServedFromTheContainerCopyDeliverTheSame) {
  const std::vector<uint8_t> m = pattern(kFill + 5);
  for (const bool last : {false, true}) {
    SCOPED_TRACE(last ? "the container's last member" : "a member before another");
    std::vector<std::tuple<uint8_t, bool, bool, uint16_t>> seen[2];
    for (const bool copied : {false, true}) {
      StreamFixture f(m, last);
      if (copied) {
        f.settle();
      }
      f.s.open("PIC.LBM");
      EXPECT_EQ(f.tm.machine.dos().files().copied_bytes() > 0, copied);
      for (size_t i = 0; i < 3 * kFill; ++i) {
        const uint8_t b = f.s.next_byte();
        seen[copied].emplace_back(b, f.s.past_end(), f.s.at_end(), f.s.fill_count());
      }
    }
    EXPECT_TRUE(seen[0] == seen[1]);
  }
}

// The member is the container's last, 5 bytes into its second fill.
TEST(MemberStream, PastTheFileEndDeliversStaleBytesAndSaysSo) {
  const std::vector<uint8_t> m = pattern(kFill + 5);
  StreamFixture f(m, /*last=*/true);
  f.s.open("PIC.LBM");
  for (size_t i = 0; i < kFill + 5; ++i) {
    ASSERT_EQ(f.s.next_byte(), m[i]);
  }
  EXPECT_EQ(f.s.fill_count(), 5);
  EXPECT_FALSE(f.s.past_end());
  // Meant: the rest of the buffer keeps the previous fill's bytes.
  EXPECT_EQ(f.s.next_byte(), m[5]);
  EXPECT_TRUE(f.s.past_end());
  EXPECT_FALSE(f.s.at_end());
  for (size_t i = 6; i < kFill; ++i) {
    f.s.next_byte();
  }
  EXPECT_TRUE(f.s.at_end());             // that refill delivered nothing
  EXPECT_EQ(f.s.next_byte(), m[kFill]);  // still the short fill's first byte
  f.s.open("PIC.LBM");                   // starts over
  EXPECT_FALSE(f.s.past_end());
}

TEST(MemberStream, FindTagPastTheFileEndIsAFileError) {
  struct Case {
    const char* label;
    std::vector<uint8_t> member;
    size_t skip;  // bytes read before the search
  };
  const Case cases[] = {
      {"absent", placed(40, {{0, "FORM"}, {8, "ILBM"}}), 0},
      {"only_a_prefix_at_the_end", placed(40, {{37, "BMH"}}), 0},
      // The tag stands earlier in the last full fill: it lies in the stale part of the
      // buffer after the short last fill, and must not be found there.
      {"only_in_stale_bytes", placed(kFill + 10, {{100, "BMHD"}}), 200},
      {"after_reading_past_the_end", placed(kFill + 10, {{100, "BMHD"}}), kFill + 200},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.label);
    StreamFixture f(cs.member, /*last=*/true);
    f.s.open("PIC.LBM");
    for (size_t i = 0; i < cs.skip; ++i) {
      f.s.next_byte();
    }
    EXPECT_EQ(f.ending([&] { f.s.find_tag("BMHD"); }), container::kMsgFileError);
  }
}

TEST(MemberStream, TagInTheFileLastBytesIsFound) {
  // The file ends right behind the tag, exactly at a fill's end: the length is stale.
  StreamFixture f(placed(kFill, {{kFill - 4, "BODY"}}), /*last=*/true);
  f.s.open("PIC.LBM");
  f.s.find_tag("BODY");
  EXPECT_TRUE(f.s.at_end());
  EXPECT_TRUE(f.s.past_end());
}

TEST(MemberStream, FailedRefillIsAFileError) {
  StreamFixture f(pattern(40000));
  f.s.open("PIC.LBM");
  f.tm.machine.dos().files().faults().reads_fail = true;
  for (size_t i = 0; i < kFill - 1; ++i) {
    f.s.next_byte();
  }
  EXPECT_EQ(f.ending([&] { f.s.next_byte(); }), container::kMsgFileError);
}

TEST(MemberStream, MissingMemberIsAFileError) {
  StreamFixture f(pattern(10));
  EXPECT_EQ(f.ending([&] { f.s.open("NONE.LBM"); }), container::kMsgFileError);
}

TEST(MemberStream, OpenAgainLeavesTheOldHandleOpen) {
  StreamFixture f(pattern(10));
  f.s.open("PIC.LBM");
  const uint16_t first = f.s.handle();
  f.s.open("A.BIN");
  EXPECT_NE(f.s.handle(), first);
  EXPECT_EQ(f.tm.machine.dos().files().open_handle_count(), 2u);
  EXPECT_EQ(f.s.next_byte(), pattern(1)[0]);
}

}  // namespace
