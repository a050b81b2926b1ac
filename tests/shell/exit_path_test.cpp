// The one exit path: what an ending releases and in which order, the message printed byte
// for byte, the status, and the fatal endings of the start-up's loading steps.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "shell/messages.h"
#include "shell/reader.h"
#include "support/test_machine.h"

namespace {

using container::MemberData;

std::vector<uint8_t> filler(size_t n) {
  return std::vector<uint8_t>(n, 0x20);
}

// A reader over a headless machine in a temporary folder. A configuration file with no
// music device is written, so the first-run dialog does not run.
struct ReaderRun {
  explicit ReaderRun(platform::MachineConfig config = {}) : tm(config) {
    tm.dir.write("Vx.Cfg", {0, 0, 100});
    tm.machine.dos().memory().set_free_observer(
        [this](uint16_t segment) { released.push_back(segment); });
  }

  // Runs until the reader ends; returns the exit status.
  int run() {
    try {
      reader.run();
    } catch (const platform::ProcessExit& e) {
      return e.status;
    }
    ADD_FAILURE() << "the reader returned";
    return -1;
  }
  int exit_with(uint8_t message) {
    try {
      reader.exit_with_message(message);
    } catch (const platform::ProcessExit& e) {
      return e.status;
    }
    return -1;
  }

  vxtest::TestMachine tm;
  shell::Reader reader{tm.machine};
  std::vector<uint16_t> released;
};

using shell::message_text;

TEST(ExitPath, MessageTableIsStoredForPrintString) {
  for (std::string_view m : shell::kMessageTable) {
    SCOPED_TRACE(m);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), '$');
    EXPECT_EQ(m.find('$'), m.size() - 1);
    EXPECT_EQ(m.find('\n'), std::string_view::npos);
    EXPECT_EQ(m.find('\r'), std::string_view::npos);
  }
}

TEST(ExitPath, GoodbyeIsPrintedByteForByteInTextMode) {
  ReaderRun r;
  EXPECT_EQ(r.exit_with(container::kMsgGoodbye), 0);
  EXPECT_EQ(r.tm.host.text(), "Have a nice DOS (or other system) at least 7.0");
  ASSERT_FALSE(r.tm.host.modes_set().empty());
  EXPECT_EQ(r.tm.host.modes_set().back(), 0x03);
  EXPECT_EQ(r.tm.machine.vga().mode(), 0x03);
  EXPECT_GE(r.tm.host.text_clears(), 1);
  EXPECT_TRUE(r.released.empty());  // nothing was held
}

TEST(ExitPath, EveryMessageEndsWithTheSameStatus) {
  for (uint8_t n = 0; n < shell::kMessageTable.size(); ++n) {
    SCOPED_TRACE(n);
    ReaderRun r;
    EXPECT_EQ(r.exit_with(n), 0);
    EXPECT_EQ(r.tm.host.text(), message_text(n));
  }
}

// Endings of the start-up's loading steps. `released` names the blocks freed, in order.
struct EndingCase {
  const char* label;
  std::vector<MemberData> members;
  uint16_t arena_paragraphs;       // 0: the default arena
  std::optional<uint8_t> message;  // nothing: not pinned (a later start-up step ends it)
  std::vector<const char*> released;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.label;
}

std::vector<EndingCase> ending_cases() {
  const MemberData pic{"VX.PIC", filler(100)};
  const MemberData chr{"VX.CHR", filler(200)};
  const MemberData menu{"MENU.PIC", filler(300)};
  const MemberData text{"TARTALOM.TXT", filler(400)};
  return {
      {"no_container", {}, 0, container::kMsgFileError, {}},
      {"font_missing", {pic, menu, text}, 0, container::kMsgFileError, {"VX.PIC"}},
      {"panel_missing", {pic, chr, text}, 0, container::kMsgFileError, {"VX.PIC", "VX.CHR"}},
      {"article_missing",
       {pic, chr, menu},
       0,
       container::kMsgFileError,
       {"VX.PIC", "VX.CHR", "MENU.PIC"}},
      // The program's 4,096 paragraphs plus 40: not enough for a block of 2,000 bytes.
      {"no_memory",
       {{"VX.PIC", filler(2000)}, chr, menu, text},
       4097 + 40,
       container::kMsgNoMemory,
       {}},
      {"article_of_64k",
       {pic, chr, menu, {"TARTALOM.TXT", filler(65536)}},
       0,
       container::kMsgOutOfSegment,
       {"VX.PIC", "VX.CHR", "MENU.PIC"}},
      {"everything_loaded",
       {pic, chr, menu, text},
       0,
       std::nullopt,
       {"VX.PIC", "VX.CHR", "MENU.PIC", "TARTALOM.TXT"}},
  };
}

class EndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(EndingTest, ReleasesInOrderAndPrints) {
  const EndingCase& ec = GetParam();
  platform::MachineConfig config;
  if (ec.arena_paragraphs != 0) {
    config.memory.arena_end =
        static_cast<uint16_t>(config.memory.arena_start + ec.arena_paragraphs);
  }
  ReaderRun r(config);
  if (!ec.members.empty()) {
    r.tm.write_container(ec.members);
  }
  EXPECT_EQ(r.run(), 0);

  if (ec.message) {
    EXPECT_EQ(r.tm.host.text(), message_text(*ec.message));
  } else {
    bool known = false;
    for (uint8_t n = 0; n < shell::kMessageTable.size(); ++n) {
      known = known || r.tm.host.text() == message_text(n);
    }
    EXPECT_TRUE(known) << r.tm.host.text();
  }
  EXPECT_EQ(r.tm.host.modes_set().back(), 0x03);

  // The blocks the reader recorded, by member.
  auto block_of = [&](const std::string& name) -> uint16_t {
    if (name == "VX.PIC") {
      return r.reader.inline_picture_block();
    }
    if (name == "VX.CHR") {
      return r.reader.font_block();
    }
    if (name == "MENU.PIC") {
      return r.reader.panel_block();
    }
    return r.reader.article_text();
  };
  std::vector<uint16_t> expected;
  for (const char* name : ec.released) {
    const uint16_t seg = block_of(name);
    EXPECT_NE(seg, 0) << name;
    expected.push_back(seg);
  }
  EXPECT_EQ(r.released, expected);
  // Nothing is left but the program's own block.
  EXPECT_EQ(r.tm.machine.dos().memory().block_count_owned(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest, testing::ValuesIn(ending_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// A container that is no file (a FIFO, which would hold the open for ever; a device that
// never ends; a folder) is a missing container, at once.
TEST(ExitPath, AContainerThatIsNoFileIsAMissingOne) {
  for (const char* kind : {"fifo", "/dev/zero", "/dev/urandom", "folder"}) {
    SCOPED_TRACE(kind);
    ReaderRun r;
    const std::filesystem::path container = r.tm.dir.path() / "Vx#4.exe";
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(container.c_str(), 0600), 0);
    } else if (std::string(kind) == "folder") {
      std::filesystem::create_directory(container);
    } else {
      std::filesystem::create_symlink(kind, container);
    }
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.tm.host.text(), message_text(container::kMsgFileError));
  }
}

}  // namespace
