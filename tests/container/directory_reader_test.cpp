// The host-side directory reader: the image end the engine forms, the entries in order, and
// where a damaged directory stops the walk with the entries before it kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/container_writer.h"
#include "container/directory_reader.h"

namespace {

std::vector<uint8_t> two_members() {
  return container::build_container({{"A.TXT", {1, 2, 3}}, {"B.TXT", {4, 5}}});
}

TEST(image_end, FormsTheEndIn16BitsAsTheEngineDoes) {
  EXPECT_EQ(container::image_end(0, 2), 1024);      // a full last page
  EXPECT_EQ(container::image_end(32, 1), 32);       // a partial one
  EXPECT_EQ(container::image_end(0, 200), 0x9000);  // 102,400 wraps round 64 KB
  EXPECT_EQ(container::image_end(511, 0), 0xFFFF);  // no pages: (0 - 1) x 512 + 511
}

TEST(read_directory, ReadsEveryEntryInOrderUpToTheTerminator) {
  const std::vector<uint8_t> file = two_members();
  const container::Directory d = container::read_directory(file);
  ASSERT_TRUE(d.terminated()) << d.problem;
  EXPECT_EQ(d.start, 32);
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.entries[0].name, "A.TXT");
  EXPECT_EQ(d.entries[0].entry_at, 32u);
  EXPECT_EQ(d.entries[0].size_at(), 38u);  // behind "A.TXT" and its NUL
  EXPECT_EQ(d.entries[0].offset_at(), 42u);
  EXPECT_EQ(d.entries[1].size, 2u);
  EXPECT_EQ(d.terminator_at, 60u);
  const auto bytes = container::member_bytes(file, *d.find("B.TXT"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->end()), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(d.find("b.txt"), nullptr);  // names compare exactly
}

TEST(read_directory, StopsWhereTheFileEndsAndKeepsTheEntriesBefore) {
  const std::vector<uint8_t> whole = two_members();
  struct Case {
    size_t keep;       // bytes of the file kept
    size_t entries;    // entries read before the problem
    const char* says;  // part of the problem
  };
  // Directory: A.TXT at 32..46, B.TXT at 46..60, the terminator at 60.
  for (const Case& c : {Case{4, 0, "shorter than the 5 header bytes"},
                        Case{32, 0, "runs off the end of the file at offset 32"},
                        Case{35, 0, "name of entry 0"}, Case{40, 0, "size and offset of entry 0"},
                        Case{50, 1, "name of entry 1"}, Case{60, 2, "no terminator"}}) {
    const std::vector<uint8_t> file(whole.begin(), whole.begin() + static_cast<long>(c.keep));
    const container::Directory d = container::read_directory(file);
    EXPECT_FALSE(d.terminated()) << c.keep;
    EXPECT_EQ(d.entries.size(), c.entries) << c.keep;
    EXPECT_NE(d.problem.find(c.says), std::string::npos) << c.keep << ": " << d.problem;
  }
}

TEST(member_bytes, RefusesAMemberRunningPastTheEndOfTheFile) {
  std::vector<uint8_t> file = two_members();
  file.pop_back();
  const container::Directory d = container::read_directory(file);
  EXPECT_TRUE(container::member_bytes(file, *d.find("A.TXT")));
  EXPECT_FALSE(container::member_bytes(file, *d.find("B.TXT")));
}

}  // namespace
