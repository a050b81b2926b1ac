// DOS memory blocks and files, and the code page.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "codepage/codepage.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_names.h"
#include "support/test_machine.h"

namespace {

using platform::DosAccess;
using platform::DosFiles;
using platform::DosMemory;

DosMemory small_arena() {
  DosMemory mem(platform::DosMemoryLayout{0x1000, 0x1000 + 1000});
  mem.resize(mem.psp(), 100);  // the program keeps 100 paragraphs
  return mem;
}

TEST(DosMemory, FirstFitAndMerge) {
  DosMemory mem = small_arena();
  EXPECT_EQ(mem.psp(), 0x1001);
  EXPECT_EQ(mem.free_paragraphs(), 1000u - 1 - 100 - 1);
  const uint16_t a = mem.allocate(10).segment;
  const uint16_t b = mem.allocate(10).segment;
  const uint16_t c = mem.allocate(10).segment;
  EXPECT_EQ(a, 0x1001 + 100 + 1);  // behind the program block and its own header
  EXPECT_EQ(b, a + 11);
  EXPECT_EQ(c, b + 11);
  EXPECT_EQ(mem.free(a), 0);
  EXPECT_EQ(mem.allocate(4).segment, a);  // the first hole that fits, not the largest
  EXPECT_EQ(mem.free(a), 0);
  EXPECT_EQ(mem.free(b), 0);
  const auto joined = mem.allocate(21);  // both blocks and b's header, merged
  EXPECT_EQ(joined.segment, a);
  EXPECT_EQ(mem.free(0x1234), DosMemory::kErrorBadBlock);
  EXPECT_EQ(mem.block_count_owned(), 3u);
}

TEST(DosMemory, ResizeShrinksAndGrows) {
  DosMemory mem = small_arena();
  const uint16_t a = mem.allocate(10).segment;
  const uint16_t b = mem.allocate(10).segment;
  const uint32_t free_before = mem.free_paragraphs();
  EXPECT_TRUE(mem.resize(b, 5).ok());
  EXPECT_EQ(mem.block_size(b), 5);
  EXPECT_EQ(mem.free_paragraphs(), free_before + 5);  // the tail joins the free space
  EXPECT_TRUE(mem.resize(b, 200).ok());               // grows into the free neighbour
  EXPECT_EQ(mem.block_size(b), 200);
  const auto refused = mem.resize(a, 11);  // its neighbour is in use
  EXPECT_EQ(refused.error, DosMemory::kErrorNoMemory);
  EXPECT_EQ(refused.largest, 10);
  EXPECT_EQ(mem.block_size(a), 10);
}

TEST(DosMemory, BudgetIsTheArena) {
  DosMemory mem = small_arena();
  const uint16_t largest = mem.largest_free();
  const auto refused = mem.allocate(static_cast<uint16_t>(largest + 1));
  EXPECT_EQ(refused.error, DosMemory::kErrorNoMemory);
  EXPECT_EQ(refused.largest, largest);
  EXPECT_TRUE(mem.allocate(largest).ok());
  EXPECT_EQ(mem.allocate(1).error, DosMemory::kErrorNoMemory);
}

TEST(DosMemory, FreeObserverSeesEachRelease) {
  DosMemory mem = small_arena();
  std::vector<uint16_t> seen;
  mem.set_free_observer([&](uint16_t s) { seen.push_back(s); });
  const uint16_t a = mem.allocate(3).segment;
  const uint16_t b = mem.allocate(3).segment;
  mem.free(b);
  mem.free(0x1234);  // no such block: not a release
  mem.free(a);
  EXPECT_EQ(seen, (std::vector<uint16_t>{b, a}));
}

std::string read_all(DosFiles& files, uint16_t h) {
  std::string s;
  uint8_t buf[64];
  for (;;) {
    const auto r = files.read(h, buf, sizeof buf);
    if (!r.ok() || r.value == 0) {
      return s;
    }
    s.append(reinterpret_cast<char*>(buf), r.value);
  }
}

TEST(DosFiles, NamesMatchExactlyFirstThenIgnoringCase) {
  vxtest::TempDir dir;
  dir.write("abc", vxtest::bytes_of("lower"));
  dir.write("ABC", vxtest::bytes_of("upper"));
  dir.write("Vx.Cfg", vxtest::bytes_of("cfg"));
  std::filesystem::create_directories(dir.path() / "Sub");
  dir.write("Sub/Pic.LBM", vxtest::bytes_of("pic"));
  DosFiles files(dir.path());
  struct Case {
    const char* name;
    const char* content;
  };
  const Case cases[] = {
      {"abc", "lower"},
      {"ABC", "upper"},
      {"VX.CFG", "cfg"},
      {"vx.cfg", "cfg"},
      {"SUB\\PIC.LBM", "pic"},
      {"sub/pic.lbm", "pic"},
      // Neither is exact: the first in byte order, whatever order the folder lists them in.
      {"Abc", "upper"},
      {"aBC", "upper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = files.open(c.name, DosAccess::kRead);
    ASSERT_TRUE(r.ok());
    EXPECT_GE(r.value, 5);
    EXPECT_EQ(read_all(files, r.value), c.content);
    EXPECT_EQ(files.close(r.value), 0);
  }
}

TEST(find_dos_name, ExactFirstThenTheFirstInByteOrderThatDiffersOnlyInCase) {
  vxtest::TempDir dir;
  for (const char* name : {"vx#4.exe", "VX#4.EXE", "Vx#4.EXe", "Hello", "h\xE9llo"}) {
    dir.write(name, {});
  }
  std::filesystem::create_symlink("nowhere", dir.path() / "LINK");
  struct Case {
    const char* name;
    const char* found;  // nullptr: none
  };
  const Case cases[] = {
      {"Vx#4.EXe", "Vx#4.EXe"}, {"Vx#4.exe", "VX#4.EXE"},
      {"hello", "Hello"},       {"H\xC9LLO", nullptr},  // only A-Z and a-z are one letter
      {"LINK", "LINK"},  // an exact entry of any kind, a link pointing nowhere too
      {"link", "LINK"},         {"HELLO.EXE", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = platform::find_dos_name(dir.path(), c.name);
    ASSERT_EQ(found.has_value(), c.found != nullptr);
    if (found) {
      EXPECT_EQ(*found, dir.path() / c.found);
    }
  }
}

TEST(DosFiles, ARedirectedNameLivesElsewhere) {
  vxtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "issue");
  std::filesystem::create_directories(dir.path() / "state");
  dir.write("issue/Vx.Cfg", vxtest::bytes_of("folder's"));
  DosFiles files(dir.path() / "issue");
  files.redirect("Vx.Cfg", dir.path() / "state" / "issue.cfg");
  // Created, written and read where the redirect points, under any case of the name.
  const auto created = files.create_new("VX.CFG", 0x20);
  ASSERT_TRUE(created.ok());
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(files.write(created.value, bytes, 3).value, 3);
  EXPECT_EQ(files.close(created.value), 0);
  EXPECT_EQ(dir.read("state/issue.cfg"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dir.read("issue/Vx.Cfg"), vxtest::bytes_of("folder's"));
  EXPECT_FALSE(files.create_new("vx.cfg", 0x20).ok());
  EXPECT_EQ(files.extended_error(), DosFiles::kErrorFileExists);
  const auto opened = files.open("Vx.Cfg", DosAccess::kReadWrite);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(read_all(files, opened.value), "\x01\x02\x03");
  files.close(opened.value);
}

TEST(DosFiles, ErrorsAndExtendedError) {
  vxtest::TempDir dir;
  dir.write("Vx.Cfg", {1, 2, 3});
  DosFiles files(dir.path());
  const auto missing = files.open("NONE.TXT", DosAccess::kRead);
  EXPECT_EQ(missing.error, DosFiles::kErrorFileNotFound);
  EXPECT_EQ(files.extended_error(), DosFiles::kErrorFileNotFound);
  const auto exists = files.create_new("VX.CFG", 0);  // exists under another case
  EXPECT_EQ(exists.error, DosFiles::kErrorFileExists);
  EXPECT_EQ(files.extended_error(), 80);
  EXPECT_EQ(dir.read("Vx.Cfg"), (std::vector<uint8_t>{1, 2, 3}));  // untouched
  const auto created = files.create_new("NEW.CFG", 0);
  ASSERT_TRUE(created.ok());
  const uint8_t bytes[] = {7, 8, 9};
  EXPECT_EQ(files.write(created.value, bytes, 3).value, 3);
  EXPECT_EQ(files.seek(created.value, -1, 2).position, 2u);
  EXPECT_NE(files.seek(created.value, -10, 1).error, 0);  // before the start
  files.close(created.value);
  EXPECT_EQ(dir.read("NEW.CFG"), (std::vector<uint8_t>{7, 8, 9}));
  EXPECT_EQ(files.close(created.value), DosFiles::kErrorBadHandle);
  EXPECT_EQ(files.open_handle_count(), 0u);
}

// A file's bytes as a program expects them, and random calls on a handle of it checked
// against them: a read, a seek, a write. Each call moves `pos`, where the handle stands.
struct FileModel {
  explicit FileModel(size_t size) : bytes(size) {
    for (size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
  }
  int64_t size() const { return static_cast<int64_t>(bytes.size()); }

  void read(DosFiles& files, uint16_t h, int64_t& pos, uint16_t count) const {
    std::vector<uint8_t> got(count);
    const auto r = files.read(h, got.data(), count);
    const int64_t expected = std::max<int64_t>(0, std::min<int64_t>(count, size() - pos));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value, expected);
    ASSERT_TRUE(std::equal(got.begin(), got.begin() + expected, bytes.begin() + pos));
    pos += expected;
  }
  void seek(DosFiles& files, uint16_t h, int64_t& pos, uint8_t method, std::mt19937& rng) const {
    const int32_t distance = method == 0   ? static_cast<int32_t>(rng() % (bytes.size() + 10))
                             : method == 1 ? static_cast<int32_t>(rng() % 4001) - 2000
                                           : static_cast<int32_t>(rng() % 3000) - 2990;
    const int64_t base = method == 0 ? 0 : method == 1 ? pos : size();
    const auto r = files.seek(h, distance, method);
    if (base + distance < 0) {
      ASSERT_NE(r.error, 0);  // before the start: an error, and nothing moves
    } else {
      ASSERT_EQ(r.error, 0);
      pos = base + distance;
      ASSERT_EQ(r.position, pos);
    }
  }
  void write(DosFiles& files, uint16_t h, int64_t& pos, std::mt19937& rng) {
    const uint8_t written[3] = {static_cast<uint8_t>(rng()), 0xA5, 0x5A};
    const uint16_t count = static_cast<uint16_t>(1 + rng() % 3);
    ASSERT_EQ(files.write(h, written, count).value, count);
    if (static_cast<size_t>(pos + count) > bytes.size()) {
      bytes.resize(static_cast<size_t>(pos + count), 0);
    }
    std::copy(written, written + count, bytes.begin() + pos);
    pos += count;
  }

  std::vector<uint8_t> bytes;
};

// Reads served from the read-ahead buffer give exactly what plain reads would, whatever
// seeks and writes come between them: a long random run against a model of the file.
TEST(DosFiles, ReadingAheadChangesNoResult) {
  vxtest::TempDir dir;
  FileModel model(150000);
  dir.write("F.BIN", model.bytes);
  DosFiles files(dir.path());
  const uint16_t h = files.open("F.BIN", DosAccess::kReadWrite).value;
  int64_t pos = 0;
  std::mt19937 rng(11);
  for (int step = 0; step < 20000; ++step) {
    SCOPED_TRACE(step);
    const uint32_t op = rng() % 8;
    if (op < 4) {  // mostly one-byte reads, now and then a large one
      const uint16_t count = static_cast<uint16_t>(rng() % 5 == 0 ? rng() % 70000 : rng() % 4);
      ASSERT_NO_FATAL_FAILURE(model.read(files, h, pos, count));
    } else if (op < 7) {
      ASSERT_NO_FATAL_FAILURE(model.seek(files, h, pos, static_cast<uint8_t>(op - 4), rng));
    } else {
      ASSERT_NO_FATAL_FAILURE(model.write(files, h, pos, rng));
    }
  }
  EXPECT_EQ(files.close(h), 0);
  EXPECT_EQ(dir.read("F.BIN"), model.bytes);
}

// Only regular files open, and one opened for writing never through a link.
TEST(DosFiles, OnlyRegularFilesOpenAndWritesFollowNoLink) {
  vxtest::TempDir dir;
  vxtest::TempDir outside;
  outside.write("victim", {1, 2, 3});
  dir.write("PLAIN", {4});
  std::filesystem::create_symlink(outside.path() / "victim", dir.path() / "LINK");
  std::filesystem::create_directory(dir.path() / "FOLDER");
  ASSERT_EQ(::mkfifo((dir.path() / "FIFO").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path() / "ZERO");
  // A second name of a file elsewhere: read, never written in place.
  std::filesystem::create_hard_link(outside.path() / "victim", dir.path() / "HARD");
  DosFiles files(dir.path());
  struct Case {
    const char* name;
    DosAccess access;
    bool opens;
  };
  const Case cases[] = {
      {"PLAIN", DosAccess::kReadWrite, true}, {"LINK", DosAccess::kRead, true},
      {"LINK", DosAccess::kReadWrite, false}, {"LINK", DosAccess::kWrite, false},
      {"FOLDER", DosAccess::kRead, false},    {"FIFO", DosAccess::kRead, false},
      {"ZERO", DosAccess::kRead, false},      {"HARD", DosAccess::kRead, true},
      {"HARD", DosAccess::kReadWrite, false}, {"HARD", DosAccess::kWrite, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = files.open(c.name, c.access);
    EXPECT_EQ(r.ok(), c.opens);
    if (r.ok()) {
      files.close(r.value);
    }
  }
  EXPECT_EQ(files.create_new("LINK", 0x20).error, DosFiles::kErrorFileExists);
  EXPECT_EQ(outside.read("victim"), (std::vector<uint8_t>{1, 2, 3}));
}

// A file read and closed, then changed on the host, opens again as it opens afresh: what
// the host keeps of it after its close never shows, its host file or its bytes copied.
TEST(DosFiles, AFileChangedAfterItsCloseOpensAsAfresh) {
  using Change = void (*)(const vxtest::TempDir& dir, const vxtest::TempDir& outside);
  struct Case {
    const char* what;
    Change change;
  };
  const Case cases[] = {
      {"unchanged", [](const auto&, const auto&) {}},
      {"rewritten in place",
       [](const auto& dir, const auto&) {
         dir.write("C.BIN", {4, 5});
       }},
      {"grown",
       [](const auto& dir, const auto&) {
         dir.write("C.BIN", {1, 2, 3, 4});
       }},
      {"replaced by another file",
       [](const auto& dir, const auto&) {
         dir.write("NEW", {6, 7, 8, 9});
         std::filesystem::rename(dir.path() / "NEW", dir.path() / "C.BIN");
       }},
      {"removed",
       [](const auto& dir, const auto&) { std::filesystem::remove(dir.path() / "C.BIN"); }},
      {"a folder now",
       [](const auto& dir, const auto&) {
         std::filesystem::remove(dir.path() / "C.BIN");
         std::filesystem::create_directory(dir.path() / "C.BIN");
       }},
      {"a FIFO now",
       [](const auto& dir, const auto&) {
         std::filesystem::remove(dir.path() / "C.BIN");
         ASSERT_EQ(::mkfifo((dir.path() / "C.BIN").c_str(), 0600), 0);
       }},
      {"a link to a file elsewhere now",
       [](const auto& dir, const auto& outside) {
         std::filesystem::remove(dir.path() / "C.BIN");
         std::filesystem::create_symlink(outside.path() / "other", dir.path() / "C.BIN");
       }},
      {"unreadable now",
       [](const auto& dir, const auto&) {
         std::filesystem::permissions(dir.path() / "C.BIN", std::filesystem::perms::none);
       }},
  };
  // A file seen only just now is not copied; one seen unchanged long enough is.
  constexpr size_t kCases = std::size(cases);
  for (size_t run = 0; run < 2 * kCases; ++run) {
    const Case& c = cases[run % kCases];
    const bool settled = run >= kCases;
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(settled ? "copied" : "not copied");
    vxtest::TempDir dir;
    vxtest::TempDir outside;
    outside.write("other", {10});
    dir.write("C.BIN", {1, 2, 3});
    uint64_t now_us = 0;
    DosFiles files(dir.path(), [&now_us] { return now_us; });
    for (const DosAccess access : {DosAccess::kRead, DosAccess::kRead}) {  // twice: kept again
      const auto r = files.open("C.BIN", access);
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(read_all(files, r.value), "\x01\x02\x03");
      EXPECT_EQ(files.close(r.value), 0);
      now_us += settled ? platform::DosFileCopies{}.settled_us : 0;
    }
    EXPECT_EQ(files.copied_bytes(), settled ? 3u : 0u);
    c.change(dir, outside);
    DosFiles fresh(dir.path());
    const auto expected = fresh.open("C.BIN", DosAccess::kRead);
    const auto got = files.open("C.BIN", DosAccess::kRead);
    EXPECT_EQ(got.ok(), expected.ok());
    EXPECT_EQ(got.error, expected.error);
    EXPECT_EQ(files.extended_error(), fresh.extended_error());
    if (got.ok() && expected.ok()) {
      EXPECT_EQ(read_all(files, got.value), read_all(fresh, expected.value));
      EXPECT_EQ(got.value, expected.value);  // the same handle number
    }
    EXPECT_EQ(files.open_handle_count(), fresh.open_handle_count());
  }
}

// A file opened again and again, read and sought through one handle opened for reading by
// its plain name and another opened for reading and writing, gives what the file holds at
// each call, whether its bytes come from a copy, the read-ahead or the host file: a long
// random run against a model of the file.
TEST(DosFiles, CopiedFileReadsAsTheFileHolds) {
  vxtest::TempDir dir;
  FileModel model(70000);
  dir.write("F.BIN", model.bytes);
  uint64_t now_us = 0;
  DosFiles files(dir.path(), [&now_us] { return now_us; });
  struct Handle {
    uint16_t handle;
    int64_t pos;
  };
  Handle reader{files.open("F.BIN", DosAccess::kRead).value, 0};
  Handle writer{files.open("F.BIN", DosAccess::kReadWrite).value, 0};
  int served_from_copy = 0;
  std::mt19937 rng(43);
  for (int step = 0; step < 20000; ++step) {
    SCOPED_TRACE(step);
    const uint32_t op = rng() % 32;
    Handle& h = rng() % 4 == 0 ? writer : reader;
    if (op < 2) {  // closed and opened again, a while later: kept, taken again, copied
      ASSERT_EQ(files.close(reader.handle), 0);
      now_us += platform::DosFileCopies{}.settled_us;
      const auto r = files.open("F.BIN", DosAccess::kRead);
      ASSERT_TRUE(r.ok());
      reader = {r.value, 0};
      served_from_copy += files.copied_bytes() == model.bytes.size() ? 1 : 0;
    } else if (op < 17) {
      const uint16_t count = static_cast<uint16_t>(rng() % 3 == 0 ? rng() % 70000 : rng() % 40);
      ASSERT_NO_FATAL_FAILURE(model.read(files, h.handle, h.pos, count));
    } else if (op < 31) {
      ASSERT_NO_FATAL_FAILURE(model.seek(files, h.handle, h.pos, op % 3, rng));
    } else {
      ASSERT_NO_FATAL_FAILURE(model.write(files, writer.handle, writer.pos, rng));
    }
  }
  EXPECT_GT(served_from_copy, 100);
  EXPECT_EQ(files.close(reader.handle), 0);
  EXPECT_EQ(files.close(writer.handle), 0);
  EXPECT_EQ(dir.read("F.BIN"), model.bytes);
}

// Only a kept file taken again, seen unchanged long enough and no larger than the cap, is
// copied, and only one copy is held; whatever is copied, the file reads the same.
TEST(DosFiles, OnlyASettledFileUpToTheCapIsCopied) {
  constexpr uint64_t kSettled = platform::DosFileCopies{}.settled_us;
  struct Case {
    const char* what;
    size_t max_bytes;
    uint64_t us_between_opens;
    size_t copied;
  };
  constexpr size_t kSize = 5000;
  const Case cases[] = {
      {"at the cap", kSize, kSettled, kSize},
      {"over the cap", kSize - 1, kSettled, 0},
      {"seen just now", kSize, kSettled - 1, 0},
  };
  std::vector<uint8_t> content(kSize);
  for (size_t i = 0; i < kSize; ++i) {
    content[i] = static_cast<uint8_t>(i % 251);
  }
  const std::string expected(content.begin(), content.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    dir.write("A.BIN", content);
    dir.write("B.BIN", {1, 2});
    uint64_t now_us = 0;
    DosFiles files(dir.path(), [&now_us] { return now_us; });
    files.copies().max_bytes = c.max_bytes;
    for (int open = 0; open < 2; ++open) {
      const auto r = files.open("A.BIN", DosAccess::kRead);
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(files.copied_bytes(), open == 0 ? 0 : c.copied);
      EXPECT_EQ(read_all(files, r.value), expected);
      EXPECT_EQ(files.close(r.value), 0);
      now_us += c.us_between_opens;
    }
    EXPECT_EQ(files.copied_bytes(), c.copied);
    for (int open = 0; open < 2; ++open) {  // another file kept drops the first one's copy
      const auto r = files.open("B.BIN", DosAccess::kRead);
      EXPECT_EQ(read_all(files, r.value), "\x01\x02");
      EXPECT_EQ(files.close(r.value), 0);
      now_us += kSettled;
    }
    EXPECT_EQ(files.copied_bytes(), 2u);
    DosFiles without_clock(dir.path());  // copies nothing
    for (int open = 0; open < 2; ++open) {
      const auto r = without_clock.open("A.BIN", DosAccess::kRead);
      EXPECT_EQ(read_all(without_clock, r.value), expected);
      EXPECT_EQ(without_clock.close(r.value), 0);
    }
    EXPECT_EQ(without_clock.copied_bytes(), 0u);
  }
}

TEST(CodePage, DistinctCharactersAndHungarianLetters) {
  const std::set<char32_t> distinct(codepage::kCodePage.begin(), codepage::kCodePage.end());
  EXPECT_EQ(distinct.size(), 256u);
  struct Case {
    uint8_t byte;
    char32_t cp;
    const char* utf8;
  };
  const Case cases[] = {
      {0x8F, 0x00C1, "\xC3\x81"}, {0x93, 0x0151, "\xC5\x91"}, {0x95, 0x00D3, "\xC3\x93"},
      {0x96, 0x0171, "\xC5\xB1"}, {0x97, 0x00DA, "\xC3\x9A"}, {0x98, 0x0170, "\xC5\xB0"},
      {0xA7, 0x0150, "\xC5\x90"}, {0x82, 0x00E9, "\xC3\xA9"}, {0xA1, 0x00ED, "\xC3\xAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(codepage::kCodePage[c.byte], c.cp);
    EXPECT_EQ(codepage::byte_for_code_point(c.cp), c.byte);
    EXPECT_EQ(codepage::dos_text_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
  }
  EXPECT_EQ(codepage::dos_text_to_utf8("a\r\nb"), "a\r\nb");
}

}  // namespace
