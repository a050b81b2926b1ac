// vxtool's container verbs, run as the built binary (VX_BIN): pack, list, verify,
// extract, extract-all, and what they refuse; and the music verb's WAV.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "container/container.h"
#include "support/test_machine.h"
#include "support/vxtool_run.h"
#include "tools/rig/engine.h"

namespace {

namespace fs = std::filesystem;

using vxtest::run_vxtool;
using vxtest::VxtoolResult;

std::vector<uint8_t> bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i] = static_cast<uint8_t>(i * 31 + seed);
  }
  return v;
}

class VxtoolContainer : public testing::Test {
 protected:
  void SetUp() override {
    dir.write("a.txt", bytes(5, 1));
    dir.write("VX.PIC", bytes(70000, 2));
    dir.write("empty", {});
  }
  vxtest::TempDir dir;
};

TEST_F(VxtoolContainer, PackListVerifyExtractRoundTrip) {
  ASSERT_EQ(run_vxtool(dir.path(), {"pack", "Vx#4.exe", "A.TXT=a.txt", "VX.PIC", "E=empty"}).status,
            0);
  // Stub of 32 bytes, then 3 entries (5+9, 6+9, 1+9 bytes) and the terminator: data at 72.
  const VxtoolResult list = run_vxtool(dir.path(), {"list", "Vx#4.exe"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "A.TXT 5 72\nVX.PIC 70000 77\nE 0 70077\n");
  const VxtoolResult verify = run_vxtool(dir.path(), {"verify", "Vx#4.exe"});
  EXPECT_EQ(verify.status, 0);
  EXPECT_EQ(verify.out, "ok 3 members\n");

  EXPECT_EQ(run_vxtool(dir.path(), {"extract", "Vx#4.exe", "VX.PIC", "-o", "out.pic"}).status, 0);
  EXPECT_EQ(dir.read("out.pic"), bytes(70000, 2));
  EXPECT_EQ(run_vxtool(dir.path(), {"extract", "Vx#4.exe", "A.TXT"}).status, 0);
  EXPECT_EQ(dir.read("A.TXT"), bytes(5, 1));
  EXPECT_EQ(run_vxtool(dir.path(), {"extract", "Vx#4.exe", "a.txt"}).status, 1);  // case matters

  ASSERT_EQ(run_vxtool(dir.path(), {"extract-all", "Vx#4.exe", "all"}).status, 0);
  EXPECT_EQ(dir.read("all/A.TXT"), bytes(5, 1));
  EXPECT_EQ(dir.read("all/VX.PIC"), bytes(70000, 2));
  EXPECT_TRUE(fs::exists(dir.path() / "all/E"));
  EXPECT_TRUE(dir.read("all/E").empty());

  // The reader's own lookup agrees with the tool.
  rig::Engine engine({.folder = dir.path()});
  const auto m = engine.container().find_member("VX.PIC");
  EXPECT_EQ(m.size, 70000u);
  EXPECT_EQ(engine.machine().dos().files().seek(m.handle, 0, 1).position, 77u);
}

TEST_F(VxtoolContainer, PackRefusesBadNamesAndWritesNothing) {
  const std::vector<std::vector<std::string>> refused = {
      {"pack", "out.exe", "a.txt"},                       // lower-case base name
      {"pack", "out.exe", "A.TXT=a.txt", "A.TXT=empty"},  // given twice
      {"pack", "out.exe", "=a.txt"},                      // empty name
      {"pack", "out.exe", "TOOLONGNAME.TXT=a.txt"},
      {"pack", "out.exe", "A.TXT=missing-file"},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(run_vxtool(dir.path(), args).status, 1);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().rfind("out.exe", 0), std::string::npos)
          << entry.path();
    }
  }
}

TEST_F(VxtoolContainer, VerifyReportsBrokenContainers) {
  const std::vector<uint8_t> good =
      container::build_container({{"A.TXT", bytes(5, 1)}, {"B.TXT", bytes(9, 3)}});
  struct Case {
    const char* label;
    std::vector<uint8_t> file;
    size_t problems;
  };
  std::vector<uint8_t> truncated = good;
  truncated.resize(truncated.size() - 3);  // B.TXT runs past the end
  std::vector<uint8_t> no_terminator(good.begin(), good.begin() + 32 + 14);
  std::vector<uint8_t> bad_offset = good;
  bad_offset[32 + 6 + 4 + 3] = 0x70;  // A.TXT's offset far behind the end
  std::vector<uint8_t> lower = container::build_container(
      {{"a.txt", bytes(1, 1)}, {"B.TXT", bytes(1, 1)}, {"B.TXT", bytes(1, 1)}});
  const Case cases[] = {
      {"truncated", truncated, 1},
      {"no_terminator", no_terminator, 2},  // and A.TXT's data is gone with it
      {"bad_offset", bad_offset, 1},
      {"names", lower, 2},  // lower case, and a name the reader never reaches
      {"tiny", {'M', 'Z'}, 1},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.label);
    dir.write("bad.exe", cs.file);
    const VxtoolResult r = run_vxtool(dir.path(), {"verify", "bad.exe"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), cs.problems)
        << r.out;
  }
  dir.write("bad.exe", no_terminator);
  EXPECT_EQ(run_vxtool(dir.path(), {"list", "bad.exe"}).status, 1);
}

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool has_control_bytes(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\n') || b >= 0x7F;
  });
}

// A container's names are printed with their control bytes escaped, and extract-all writes
// only names that verify accepts.
TEST_F(VxtoolContainer, HostileNamesArePrintedEscapedAndNeverWritten) {
  dir.write("Vx#4.exe", container::build_container({
                            {"\x1B]0;owned\x07", bytes(3, 1)},
                            {"\x1B[2J\x9B"
                             "1m",
                             bytes(3, 1)},
                            {"..\\..\\X", bytes(3, 1)},
                            {"C:\\X", bytes(3, 1)},
                            {"../Y", bytes(3, 1)},
                            {"A\nB", bytes(3, 1)},
                            {"GOOD.TXT", bytes(3, 1)},
                        }));
  const VxtoolResult list = run_vxtool(dir.path(), {"list", "Vx#4.exe"});
  EXPECT_EQ(list.status, 0);
  EXPECT_FALSE(has_control_bytes(list.out)) << list.out;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 7);
  EXPECT_NE(list.out.find("\\x1B]0;owned\\x07 3 "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("..\\\\..\\\\X 3 "), std::string::npos) << list.out;

  const VxtoolResult verify = run_vxtool(dir.path(), {"verify", "Vx#4.exe"});
  EXPECT_EQ(verify.status, 1);
  EXPECT_FALSE(has_control_bytes(verify.out)) << verify.out;

  fs::create_directory(dir.path() / "sub");
  const VxtoolResult all = run_vxtool(dir.path() / "sub", {"extract-all", "../Vx#4.exe", "all"});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(std::count(all.err.begin(), all.err.end(), '\n'), 6) << all.err;
  EXPECT_FALSE(has_control_bytes(all.err)) << all.err;
  EXPECT_EQ(files_in(dir.path() / "sub" / "all"), std::vector<std::string>{"GOOD.TXT"});
  EXPECT_EQ(files_in(dir.path() / "sub"), std::vector<std::string>{"all"});
}

// An output never writes through a link that stands at its name: the link is replaced.
TEST_F(VxtoolContainer, OutputsReplaceLinksInsteadOfWritingThroughThem) {
  ASSERT_EQ(run_vxtool(dir.path(), {"pack", "Vx#4.exe", "A.TXT=a.txt"}).status, 0);
  dir.write("victim", bytes(4, 9));
  fs::create_directory(dir.path() / "all");
  fs::create_symlink("../victim", dir.path() / "all" / "A.TXT");
  fs::create_symlink("victim", dir.path() / "link.out");
  fs::create_symlink("nowhere/dangling", dir.path() / "dangling.out");

  EXPECT_EQ(run_vxtool(dir.path(), {"extract-all", "Vx#4.exe", "all"}).status, 0);
  EXPECT_EQ(run_vxtool(dir.path(), {"extract", "Vx#4.exe", "A.TXT", "-o", "link.out"}).status, 0);
  EXPECT_EQ(run_vxtool(dir.path(), {"extract", "Vx#4.exe", "A.TXT", "-o", "dangling.out"}).status,
            0);
  EXPECT_EQ(dir.read("victim"), bytes(4, 9));
  for (const char* out : {"all/A.TXT", "link.out", "dangling.out"}) {
    SCOPED_TRACE(out);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / out)));
    EXPECT_EQ(dir.read(out), bytes(5, 1));
  }
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

// A write that fails half-way (here: the file size limit, as a full disk would) leaves no
// output file and no temporary file behind, and an earlier file at that name as it was.
TEST_F(VxtoolContainer, AFailedWriteLeavesNothingBehind) {
  ASSERT_EQ(run_vxtool(dir.path(), {"pack", "Vx#4.exe", "VX.PIC"}).status, 0);
  dir.write("kept.pic", bytes(10, 4));
  const std::vector<std::string> before = files_in(dir.path());
  const std::string limited = "trap '' XFSZ; ulimit -f 40; ";  // 20 KB or 40 KB
  const std::vector<std::vector<std::string>> cases = {
      {"extract", "Vx#4.exe", "VX.PIC", "-o", "out.pic"},
      {"extract", "Vx#4.exe", "VX.PIC", "-o", "kept.pic"},
      {"extract", "Vx#4.exe", "VX.PIC"},
      {"pack", "out.exe", "VX.PIC"},
      {"extract-all", "Vx#4.exe", "."},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    EXPECT_EQ(run_vxtool(dir.path(), args, {limited, ""}).status, 1);
    EXPECT_EQ(files_in(dir.path()), before);
    EXPECT_EQ(dir.read("kept.pic"), bytes(10, 4));
  }
}

// Where the reader would end with "File error.", every verb names the file and the cause
// beside the message, never the message alone.
TEST_F(VxtoolContainer, AFileErrorNamesTheFileAndTheCause) {
  ASSERT_EQ(run_vxtool(dir.path(), {"pack", "Vx#4.exe", "A.TXT=a.txt"}).status, 0);
  ASSERT_EQ(run_vxtool(dir.path(), {"extract", (fs::path(VX_ISSUE_DIR) / "Vx#4.exe").string(),
                                    "BEGIN.LBM", "-o", "begin.lbm"})
                .status,
            0);
  fs::create_directory(dir.path() / "issue");
  fs::copy_file(dir.path() / "Vx#4.exe", dir.path() / "issue" / "Vx#4.exe");
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"page", "Vx#4.exe", "A.TXT", "--width", "38", "--page", "0"},
       "vxtool page: Vx#4.exe: missing member VX.PIC (the reader ends with \"File error.\")"},
      {{"picture", "begin.lbm", "BEGIN.LBM", "-o", "out.png"},
       "vxtool picture: begin.lbm: container cut at byte "},
      {{"export", "issue", "-o", "site"},
       "vxtool export: A.TXT: not laid out: missing member VX.PIC (the reader ends with"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const VxtoolResult run = run_vxtool(dir.path(), c.args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(": File error.\n"), std::string::npos) << run.err;
  }
}

// Every input is read only from a regular file: a FIFO (which would hold the verb for
// ever), a device that never ends, a folder each get one message and status 1 at once.
TEST_F(VxtoolContainer, InputsThatAreNoFilesAreRefusedAtOnce) {
  // AddressSanitizer reserves more address space than any such limit allows; it is told the
  // largest allocation instead.
#if defined(__SANITIZE_ADDRESS__)
  const std::string memory_limit =
      "export ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=1024\"; ";
#else
  const std::string memory_limit = "ulimit -v 4000000; ";
#endif
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  fs::create_symlink("/dev/urandom", dir.path() / "urandom");
  fs::create_directory(dir.path() / "folder");
  for (const char* input : {"fifo", "zero", "urandom", "folder"}) {
    const std::vector<std::vector<std::string>> verbs = {
        {"list", input},
        {"verify", input},
        {"check", input},
        {"extract", input, "A.TXT", "-o", "out"},
        {"extract-all", input, "all"},
        {"text", input, "A.TXT"},
        {"page", input, "A.TXT", "--width", "38", "--page", "0"},
        {"picture", input, "BEGIN.LBM", "-o", "out.png"},
        {"music", input, "--seconds", "1", "-o", "out.wav"},
        {"export", input, "-o", "site"},
        {"extract-pieces", input, "-o", "pieces"},
        {"panel", input, "--to-png", "out.png"},
        {"fonts", input, "-o", "out.png"},
        {"pack", "out.exe", std::string("A.TXT=") + input},
        {"article", input, "-o", "out"},
        {"lbm", input, "-o", "out"},
        {"pieces", input, "-o", "out"},
        {"import", input, "-o", "out"},
        {"import-mod", input, "-o", "out"},
        {"font", input, input, "-o", "out"},
    };
    for (const auto& args : verbs) {
      if (args[0] == "export" && std::string(input) == "folder") {
        continue;  // a folder is an issue's folder to export: this one has no issue in it
      }
      SCOPED_TRACE(std::string(input) + ": " + args[0]);
      // Not a timing check: a verb that waited on the FIFO would be ended by `timeout`, one
      // that read a device without end would meet the memory limit.
      const VxtoolResult run = run_vxtool(dir.path(), args, {memory_limit, "timeout 60 "});
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
  EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"VX.PIC", "a.txt", "empty", "fifo",
                                                            "folder", "urandom", "zero"}));
}

// An output folder that is a link, or whose parent is one, is refused, whatever it points
// to; a file of the output never lands through it.
TEST_F(VxtoolContainer, AnOutputFolderThatIsALinkIsRefused) {
  fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", dir.path() / "Vx#4.exe");  // the demo
  vxtest::TempDir outside;
  fs::create_symlink(outside.path(), dir.path() / "out");
  fs::create_symlink(outside.path() / "new", dir.path() / "dangling");
  // A folder the issue ships as a link, named as the output's parent.
  fs::create_symlink(outside.path(), dir.path() / "web");
  for (const char* target : {"out", "dangling", "web/site"}) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"extract-all", "Vx#4.exe", target},
                                               {"extract-pieces", "Vx#4.exe", "-o", target},
                                               {"export", "Vx#4.exe", "-o", target},
                                               {"export", "Vx#4.exe", "-o", target, "--bag"},
                                               {"new", target}}) {
      SCOPED_TRACE(args[0] + " " + target);
      const VxtoolResult run = run_vxtool(dir.path(), args);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find("symbolic link"), std::string::npos) << run.err;
    }
  }
  EXPECT_TRUE(files_in(outside.path()).empty());
  EXPECT_FALSE(fs::exists(outside.path() / "new"));
}

// An output file whose parent is a link is refused; both BDF files appear or neither does.
TEST_F(VxtoolContainer, FontFilesAppearTogetherAndNeverThroughALink) {
  fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", dir.path() / "Vx#4.exe");
  vxtest::TempDir outside;
  fs::create_symlink(outside.path(), dir.path() / "web");
  const VxtoolResult linked =
      run_vxtool(dir.path(), {"fonts", "Vx#4.exe", "--bdf", "web/text.bdf", "web/title.bdf"});
  EXPECT_EQ(linked.status, 1);
  EXPECT_NE(linked.err.find("symbolic link"), std::string::npos) << linked.err;
  EXPECT_TRUE(files_in(outside.path()).empty());
  ASSERT_EQ(run_vxtool(dir.path(), {"fonts", "Vx#4.exe", "--bdf", "text.bdf", "title.bdf"}).status,
            0);
  const auto text = fs::file_size(dir.path() / "text.bdf");
  const auto title = fs::file_size(dir.path() / "title.bdf");
  fs::create_directory(dir.path() / "two");
  // A file size limit that the smaller file fits under and the larger does not.
  const auto blocks = (std::min(text, title) + 511) / 512 + 1;
  ASSERT_LT(blocks * 512, std::max(text, title));
  const std::string limited = "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; ";
  EXPECT_EQ(run_vxtool(dir.path() / "two",
                       {"fonts", "../Vx#4.exe", "--bdf", "text.bdf", "title.bdf"}, {limited, ""})
                .status,
            1);
  EXPECT_TRUE(files_in(dir.path() / "two").empty());
}

// Export into a folder that holds a folder at an output's name fails before it writes.
TEST_F(VxtoolContainer, AFolderAtAnOutputsNameFailsTheExportBeforeAnyWrite) {
  fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", dir.path() / "Vx#4.exe");
  fs::create_directories(dir.path() / "site" / "index.html");
  const VxtoolResult run = run_vxtool(dir.path(), {"export", "Vx#4.exe", "-o", "site"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("a folder stands at that name"), std::string::npos) << run.err;
  EXPECT_EQ(files_in(dir.path() / "site"), (std::vector<std::string>{"index.html"}));
}

// Export publishes only the programs the reader would run: a document at a program link's
// name beside the container is left out, and said so.
TEST_F(VxtoolContainer, ExportLeavesOutWhatIsNoProgram) {
  fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", dir.path() / "Vx#4.exe");
  dir.write("HELLO", bytes(6, 'k'));  // the demo's program link names HELLO
  const VxtoolResult run = run_vxtool(dir.path(), {"export", "Vx#4.exe", "-o", "site"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("left out of the site"), std::string::npos) << run.err;
  EXPECT_EQ(files_in(dir.path() / "site" / "eredeti"), (std::vector<std::string>{"Vx#4.exe"}));
}

// Outputs of many files reach their folder together: a failure on the way (the file size
// limit, as a full disk) leaves the folder as it was, and nothing beside it.
TEST_F(VxtoolContainer, AFolderOfOutputsAppearsWholeOrNotAtAll) {
  ASSERT_EQ(run_vxtool(dir.path(), {"pack", "Vx#4.exe", "A.TXT=a.txt", "VX.PIC"}).status, 0);
  fs::create_directory(dir.path() / "kept");
  dir.write("kept/A.TXT", bytes(2, 7));
  const std::vector<std::string> before = files_in(dir.path());
  const std::string limited = "trap '' XFSZ; ulimit -f 40; ";  // A.TXT fits, VX.PIC does not
  for (const char* target : {"kept", "fresh"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(run_vxtool(dir.path(), {"extract-all", "Vx#4.exe", target}, {limited, ""}).status, 1);
    EXPECT_EQ(files_in(dir.path()), before);
    EXPECT_EQ(dir.read("kept/A.TXT"), bytes(2, 7));
  }
  EXPECT_EQ(run_vxtool(dir.path(), {"extract-all", "Vx#4.exe", "kept"}).status, 0);
  EXPECT_EQ(files_in(dir.path() / "kept"), (std::vector<std::string>{"A.TXT", "VX.PIC"}));
  EXPECT_EQ(dir.read("kept/A.TXT"), bytes(5, 1));
}

TEST_F(VxtoolContainer, UsageErrorsExitWith2) {
  const std::vector<std::vector<std::string>> cases = {
      {"list"},
      {"list", "a", "b"},
      {"extract", "x.exe"},
      {"extract", "x.exe", "A", "-o"},
      {"extract-all", "x.exe"},
      {"pack", "out.exe"},
      {"verify"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    EXPECT_EQ(run_vxtool(dir.path(), args).status, 2);
  }
  EXPECT_EQ(run_vxtool(dir.path(), {"list", "missing.exe"}).status, 1);
}

// --- vxtool music ---------------------------------------------------------------------------

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The WAV is streamed a block at a time: the header gives the exact sizes up front, an odd
// count gets its pad byte, and a render cut into blocks holds the same samples as one that
// is not (the shorter file is the start of the longer).
TEST_F(VxtoolContainer, MusicStreamsAnExactWav) {
  dir.write("M.STM", bytes(4000, 9));  // any bytes play as some module
  struct Case {
    const char* speed;
    const char* seconds;
    uint32_t rate;
  };
  const Case cases[] = {{"220", "2", 22096}, {"220", "4", 22096}, {"111", "7", 11151}};
  std::vector<std::vector<uint8_t>> files;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.speed) + " " + c.seconds);
    ASSERT_EQ(run_vxtool(dir.path(), {"music", "--module", "M.STM", "--speed", c.speed, "--seconds",
                                      c.seconds, "-o", "out.wav"})
                  .status,
              0);
    const std::vector<uint8_t> wav = dir.read("out.wav");
    const uint32_t n = c.rate * static_cast<uint32_t>(std::atoi(c.seconds));
    ASSERT_EQ(wav.size(), 44u + n + (n & 1));
    EXPECT_EQ(le32(wav, 4), 36u + n + (n & 1));
    EXPECT_EQ(le32(wav, 24), c.rate);
    EXPECT_EQ(le32(wav, 40), n);
    if (n & 1) {
      EXPECT_EQ(wav.back(), 0);
    }
    files.push_back(wav);
  }
  ASSERT_GT(files[1].size(), 44u + 65536u);  // more than one block
  EXPECT_TRUE(std::equal(files[0].begin() + 44, files[0].end(), files[1].begin() + 44));
}

}  // namespace
