// Finding and loading members: the image end from the MZ header, the byte-by-byte
// directory walk, block sizes and the fatal endings.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "container/container.h"
#include "support/test_engine.h"
#include "tools/rig/engine_error.h"

namespace {

using container::MemberData;

std::vector<uint8_t> pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
  }
  return v;
}

// The engine's container; the program keeps its 64 KB, as the start-up leaves it, and the
// rest is free for blocks.
struct Fixture {
  explicit Fixture(platform::DosMemoryLayout memory = {}) : tm({.memory = memory}) {}
  vxtest::TestEngine tm;
  container::Container& c = tm.engine.container();

  // The message the call ended with, or nothing when it returned.
  template <typename F>
  std::optional<uint8_t> ending(F&& f) {
    try {
      f();
    } catch (const rig::EngineError& e) {
      return e.message();
    }
    return std::nullopt;
  }
};

struct LoadCase {
  const char* label;
  size_t size;
  std::optional<uint8_t> message;  // nothing: loads
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.label;
}

class LoadMemberTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadMemberTest, BlockHoldsBytesAndNul) {
  const LoadCase& lc = GetParam();
  Fixture f;
  const std::vector<uint8_t> bytes = pattern(lc.size);
  f.tm.write_container({{"A.BIN", pattern(3, 9)}, {"M.BIN", bytes}, {"Z.BIN", pattern(5, 4)}});
  uint16_t seg = 0;
  EXPECT_EQ(f.ending([&] { seg = f.c.load_member("M.BIN"); }), lc.message);
  if (lc.message) {
    return;
  }
  const platform::RealMemory& mem = f.tm.machine.memory();
  EXPECT_EQ(f.tm.machine.dos().memory().block_size(seg), lc.size / 16 + 1);
  for (size_t i = 0; i < lc.size; ++i) {
    ASSERT_EQ(mem.read8(seg, static_cast<uint16_t>(i)), bytes[i]) << i;
  }
  EXPECT_EQ(mem.read8(seg, static_cast<uint16_t>(lc.size)), 0);
  EXPECT_EQ(f.tm.machine.dos().files().open_handle_count(), 0u);  // closed its handle
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadMemberTest,
                         testing::Values(LoadCase{"empty", 0, std::nullopt},
                                         LoadCase{"one", 1, std::nullopt},
                                         LoadCase{"paragraph", 16, std::nullopt},
                                         LoadCase{"largest", 65535, std::nullopt},
                                         LoadCase{"segment", 65536, container::kMsgOutOfSegment},
                                         LoadCase{"beyond", 100000, container::kMsgOutOfSegment}),
                         [](const auto& info) { return std::string(info.param.label); });

// A container whose MZ bytes 2-4 are given; the directory is placed where they point.
std::vector<uint8_t> container_at(uint16_t last_page, uint8_t pages, uint32_t dir_start,
                                  const std::vector<uint8_t>& member) {
  std::vector<uint8_t> out(dir_start, 0xEE);
  out[0] = 'M';
  out[1] = 'Z';
  out[2] = static_cast<uint8_t>(last_page);
  out[3] = static_cast<uint8_t>(last_page >> 8);
  out[4] = pages;
  out[5] = 0x7F;                           // the high byte of the page count is never read
  const uint32_t offset = dir_start + 15;  // behind 6 name bytes, 8, the terminator
  const std::string name = "X.BIN";
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  for (uint32_t v : {static_cast<uint32_t>(member.size()), offset}) {
    for (int k = 0; k < 4; ++k) {
      out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
  }
  out.push_back(0);
  out.insert(out.end(), member.begin(), member.end());
  return out;
}

TEST(find_member, ImageEndFromHeader) {
  struct Case {
    uint16_t l;
    uint8_t p;
    uint32_t dir;
  };
  const Case cases[] = {
      {0, 14, 7168},    // a full last page
      {177, 14, 6833},  // this header
      {0, 200, 36864},  // 102,400 formed in 16 bits
      {1, 0, 65025},    // (0 - 1) * 512 + 1 wraps in 16 bits
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(std::to_string(cs.l) + "/" + std::to_string(cs.p));
    Fixture f;
    const std::vector<uint8_t> member = pattern(40, 3);
    f.tm.dir.write("Vx#4.exe", container_at(cs.l, cs.p, cs.dir, member));
    const auto m = f.c.find_member("X.BIN");
    EXPECT_EQ(m.size, 40u);
    EXPECT_EQ(f.tm.machine.dos().files().seek(m.handle, 0, 1).position, cs.dir + 15);
    EXPECT_EQ(f.c.file_read_byte(m.handle), member[0]);
    f.c.file_close(m.handle);
  }
}

struct LookupCase {
  const char* label;
  std::vector<std::string> stored;  // names in directory order
  std::string wanted;               // may hold a NUL: the name ends there
  int found;                        // index of the entry found, or -1 for kMsgFileError
};

void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.label;
}

class LookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, WalksTheDirectory) {
  const LookupCase& lc = GetParam();
  Fixture f;
  std::vector<MemberData> members;
  for (size_t i = 0; i < lc.stored.size(); ++i) {
    members.push_back({lc.stored[i], pattern(10 + i, static_cast<uint8_t>(i))});
  }
  f.tm.write_container(members);
  container::Container::Member m;
  const auto end = f.ending([&] { m = f.c.find_member(lc.wanted); });
  if (lc.found < 0) {
    EXPECT_EQ(end, container::kMsgFileError);
    return;
  }
  ASSERT_EQ(end, std::nullopt);
  EXPECT_EQ(m.size, 10u + static_cast<uint32_t>(lc.found));
  EXPECT_EQ(f.c.file_read_byte(m.handle), pattern(1, static_cast<uint8_t>(lc.found))[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LookupTest,
    testing::Values(LookupCase{"first", {"TARTALOM.TXT", "VX.PIC"}, "TARTALOM.TXT", 0},
                    LookupCase{"last", {"A", "B", "VX.PIC"}, "VX.PIC", 2},
                    LookupCase{"prefix_earlier",
                               {"TARTALOM", "TARTALOM.TX", "TARTALOM.TXT"},
                               "TARTALOM.TXT",
                               2},
                    LookupCase{"longer_earlier", {"VX.PICX", "VX.PI", "VX.PIC"}, "VX.PIC", 2},
                    LookupCase{"first_of_two", {"A.TXT", "A.TXT"}, "A.TXT", 0},
                    LookupCase{"empty_name", {"A.TXT", "B.TXT"}, "", -1},
                    LookupCase{"case_matters", {"TARTALOM.TXT"}, "tartalom.txt", -1},
                    LookupCase{"missing", {"A.TXT"}, "B.TXT", -1},
                    LookupCase{"empty_directory", {}, "A.TXT", -1},
                    LookupCase{"nul_ends_name", {"VX.PIC"}, std::string("VX.PIC\0JUNK", 11), 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(find_member, BrokenContainersEndWithFileError) {
  struct Case {
    const char* label;
    std::optional<std::vector<uint8_t>> file;  // nothing: no container at all
  };
  std::vector<uint8_t> good = container::build_container({{"A.TXT", pattern(20)}});
  // The directory cut inside the second entry's name, with no terminator.
  std::vector<uint8_t> cut = container::build_container({{"A.TXT", {}}, {"LONGNAME.TXT", {}}});
  cut.resize(32 + 9 + 5 + 4);
  std::vector<uint8_t> far = good;
  far[4] = 100;  // the image end lies far behind the end of the file
  const Case cases[] = {
      {"missing", std::nullopt},
      {"empty_file", std::vector<uint8_t>{}},
      {"short_header", std::vector<uint8_t>{'M', 'Z', 0}},
      {"cut_directory", cut},
      {"directory_past_end", far},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.label);
    Fixture f;
    if (cs.file) {
      f.tm.dir.write("Vx#4.exe", *cs.file);
    }
    EXPECT_EQ(f.ending([&] { f.c.find_member("LONGNAME.TXT"); }), container::kMsgFileError);
  }
}

TEST(load_member, NoMemoryEndsWithMsgNoMemory) {
  platform::DosMemoryLayout memory;
  memory.arena_end = static_cast<uint16_t>(memory.arena_start + 4097 + 40);
  Fixture f(memory);
  f.tm.write_container({{"A.BIN", pattern(1000)}});
  EXPECT_EQ(f.ending([&] { f.c.load_member("A.BIN"); }), container::kMsgNoMemory);
}

TEST(load_member, FailedReadEndsWithMsgFileError) {
  Fixture f;
  f.tm.write_container({{"A.BIN", pattern(100)}});
  f.tm.machine.dos().files().faults().reads_fail = true;
  EXPECT_EQ(f.ending([&] { f.c.load_member("A.BIN"); }), container::kMsgFileError);
}

TEST(load_member, MemberRunningPastTheFileLoadsWhatThereIs) {
  Fixture f;
  std::vector<uint8_t> file = container::build_container({{"A.BIN", pattern(100)}});
  file.resize(file.size() - 50);
  f.tm.dir.write("Vx#4.exe", file);
  const uint16_t seg = f.c.load_member("A.BIN");
  EXPECT_EQ(f.tm.machine.memory().read8(seg, 49), pattern(100)[49]);
  EXPECT_EQ(f.tm.machine.memory().read8(seg, 100), 0);  // the NUL still lands at `size`
}

TEST(file_read_byte, NothingReadReturnsTheBufferedByte) {
  Fixture f;
  f.tm.dir.write("two", {0x41, 0x42});
  const uint16_t h = f.tm.machine.dos().files().open("two", platform::DosAccess::kRead).value;
  EXPECT_EQ(f.c.file_read_byte(h), 0x41);
  EXPECT_EQ(f.c.file_read_byte(h), 0x42);
  EXPECT_EQ(f.c.file_read_byte(h), 0x42);  // end of file: the transfer byte is unchanged
  f.c.file_seek(h, 0);
  EXPECT_EQ(f.c.file_read_byte(h), 0x41);
  f.c.file_close(h);
}

TEST(file_write_byte, WritesThroughTheTransferByte) {
  Fixture f;
  f.tm.dir.write("Vx.Cfg", {1, 2, 3});
  const uint16_t h =
      f.tm.machine.dos().files().open("Vx.Cfg", platform::DosAccess::kReadWrite).value;
  f.c.file_seek(h, 0);
  f.c.file_write_byte(h, 9);
  f.c.file_close(h);
  EXPECT_EQ(f.tm.dir.read("Vx.Cfg"), (std::vector<uint8_t>{9, 2, 3}));
}

}  // namespace
