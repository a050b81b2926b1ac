// Program links with awkward paths: spaces, shell metacharacters, quotes, "..", backslashes
// and case that differs from the disk. The path behind the link code names one file, which
// runs as it is, or nothing runs; no shell ever sees the path. The test writes small
// scripts that leave a marker file when they run, and decoys where a shell reading the
// path would run something else.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "shell/reader.h"
#include "support/session_script.h"
#include "support/synthetic_issue.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

struct ProgramCase {
  const char* name;
  std::string dos_path;               // the bytes behind the link code; "@" stands for the
                                      // outside folder's absolute path, "/" as "\\"
  std::optional<std::string> runs;    // the marker the program that must run leaves
  std::vector<std::string> programs;  // host files to write as scripts (relative, '/')
  std::vector<std::string> dirs;      // folders to make first
  // Links to make in the issue's folder: name, target ("@/" at the start: in the outside
  // folder, beside the issue's).
  std::vector<std::pair<std::string, std::string>> links = {};
};

// Each script writes a marker named after its own host name with '/' and odd characters
// turned into '_', so that the marker tells which file ran.
std::string marker_of(const std::string& host_name) {
  std::string m = "ran-";
  for (char c : host_name) {
    m.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  }
  return m;
}

void write_script(const fs::path& dir, const std::string& host_name) {
  const fs::path file = dir / host_name;
  const std::string body = "#!/bin/sh\n: > '" + (dir / marker_of(host_name)).string() + "'\n";
  std::ofstream(file, std::ios::binary) << body;
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A folder beside the issue's with a program in it that must never run: "GO" and
// "issue-sibling/GO" style paths reach it only by leaving the issue's folder.
struct Outside {
  explicit Outside(const fs::path& issue) : path(issue.string() + "-outside") {
    fs::create_directories(path);
    write_script(path, "GO");
  }
  ~Outside() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  bool ran() const { return fs::exists(path / marker_of("GO")); }
  std::string dos(const std::string& with_at) const {
    std::string out;
    for (char c : with_at) {
      out += c == '@' ? path.string() : std::string(1, c);
    }
    for (char& c : out) {
      c = c == '/' ? '\\' : c;
    }
    return out;
  }
  fs::path path;
};

void make_folder(const fs::path& dir, const ProgramCase& c, const Outside& outside) {
  for (const std::string& d : c.dirs) {
    fs::create_directories(dir / d);
  }
  for (const std::string& p : c.programs) {
    write_script(dir, p);
  }
  for (const auto& [name, target] : c.links) {
    fs::create_symlink(
        target.rfind("@/", 0) == 0 ? outside.path / target.substr(2) : fs::path(target),
        dir / name);
  }
}

// The names are only known per test: "<OUT>" and "<ISSUE>" are replaced then.
std::string outside_name() {
  return "<OUT>";
}
std::string issue_name() {
  return "<ISSUE>";
}

std::string with_folder_names(std::string path, const fs::path& issue) {
  for (const auto& [key, value] :
       {std::pair<std::string, std::string>{"<OUT>", issue.filename().string() + "-outside"},
        {"<ISSUE>", issue.filename().string()}}) {
    for (size_t at; (at = path.find(key)) != std::string::npos;) {
      path.replace(at, key.size(), value);
    }
  }
  return path;
}

std::vector<ProgramCase> cases() {
  return {
      {"plain", "GO", "GO", {"GO"}, {}},
      {"spaces", "RUN ME", "RUN ME", {"RUN ME", "RUN"}, {}},
      {"semicolon", "A;B", "A;B", {"A;B", "A", "B"}, {}},
      {"semicolon_alone", "A;B", std::nullopt, {"A", "B"}, {}},
      {"pipe", "P|Q", "P|Q", {"P|Q", "P", "Q"}, {}},
      {"ampersand", "P&Q", "P&Q", {"P&Q", "P", "Q"}, {}},
      {"dollar_parenthesis", "$(DECOY)", "$(DECOY)", {"$(DECOY)", "DECOY"}, {}},
      {"dollar_parenthesis_alone", "$(DECOY)", std::nullopt, {"DECOY"}, {}},
      {"backquotes", "`DECOY`", "`DECOY`", {"`DECOY`", "DECOY"}, {}},
      {"redirection", "P>Q", "P>Q", {"P>Q", "P"}, {}},
      {"redirection_alone", "P>Q", std::nullopt, {"P"}, {}},
      {"double_quotes", "\"Q\"", "\"Q\"", {"\"Q\"", "Q"}, {}},
      {"single_quotes", "'Q'", "'Q'", {"'Q'", "Q"}, {}},
      {"single_quotes_alone", "'Q'", std::nullopt, {"Q"}, {}},
      {"dash_first", "-C GO", "-C GO", {"-C GO", "GO"}, {}},
      {"backslash_folder", "SUB\\GO", "SUB/GO", {"SUB/GO", "GO"}, {"SUB"}},
      {"dot_dot", "SUB\\..\\GO", "GO", {"GO", "SUB/GO"}, {"SUB"}},
      {"dot_dot_missing_folder", "NONE\\..\\GO", std::nullopt, {"GO"}, {}},
      {"case_differs", "run me.sh", "Run Me.SH", {"Run Me.SH"}, {}},
      {"case_differs_in_folder", "sub\\go", "Sub/Go", {"Sub/Go"}, {"Sub"}},
      {"a_folder", "SUB", std::nullopt, {"SUB/GO"}, {"SUB"}},
      {"nothing_there", "MISSING", std::nullopt, {"MISSIN"}, {}},
      {"empty_path", "", std::nullopt, {"GO"}, {}},
      // Longer than DOS takes (127 characters): not cut down to a name that happens to exist.
      {"too_long", std::string(130, 'L'), std::nullopt, {std::string(128, 'L')}, {}},
      {"longest", std::string(127, 'L'), std::string(127, 'L'), {std::string(127, 'L')}, {}},
      // Only programs inside the issue's folder run.
      {"absolute", "@/GO", std::nullopt, {"GO"}, {}},
      {"absolute_into_the_folder", "\\GO", std::nullopt, {"GO"}, {}},
      {"drive_letter", "C:GO", std::nullopt, {"C:GO", "GO"}, {}},
      {"drive_letter_root", "C:\\GO", std::nullopt, {"C:/GO", "GO"}, {"C:"}},
      {"dot_dot_leaving", "..\\" + outside_name() + "\\GO", std::nullopt, {"GO"}, {}},
      {"dot_dot_deep", "SUB\\..\\..\\" + outside_name() + "\\GO", std::nullopt, {"GO"}, {"SUB"}},
      {"dot_dot_and_back", "..\\" + issue_name() + "\\GO", std::nullopt, {"GO"}, {}},
      {"dots_and_dot_dots",
       ".\\.\\...\\..\\..\\" + outside_name() + "\\GO",
       std::nullopt,
       {},
       {"..."}},
      {"link_out", "LINK", std::nullopt, {}, {}, {{"LINK", "@/GO"}}},
      {"folder_link_out", "OUT\\GO", std::nullopt, {}, {}, {{"OUT", "@/"}}},
      {"link_inside", "ALIAS", "GO", {"GO"}, {}, {{"ALIAS", "GO"}}},
      {"link_to_a_system_program", "ID", std::nullopt, {}, {}, {{"ID", "/usr/bin/id"}}},
  };
}

void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramLinkTest : public testing::TestWithParam<ProgramCase> {};

// Through the whole reader: the contents carries the one link; the script follows it.
TEST_P(ProgramLinkTest, RunsExactlyTheFileThePathNames) {
  const ProgramCase& c = GetParam();
  vxtest::TestMachine t;
  const Outside outside(t.dir.path());
  make_folder(t.dir.path(), c, outside);
  const std::string dos_path = outside.dos(with_folder_names(c.dos_path, t.dir.path()));
  auto members = vxtest::base_members();
  const std::string contents = "Contents\r\nRun it\x05" + dos_path + std::string(1, '\0') + "\r\n";
  members.push_back({"TARTALOM.TXT", vxtest::article(contents)});
  t.write_container(members);
  t.dir.write("Vx.Cfg", {0, 0, 50});
  t.host.set_really_run_programs(true);

  shell::Reader reader(t.machine);
  vxtest::SessionScript script(t, reader);
  script.close_picture().follow(vxtest::Link::kProgram);
  EXPECT_EQ(script.run(), 0);
  EXPECT_EQ(t.host.text(), "Have a nice DOS (or other system) at least 7.0");

  std::vector<std::string> ran;
  for (const auto& entry : fs::directory_iterator(t.dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ran-", 0) == 0) {
      ran.push_back(name);
    }
  }
  if (c.runs) {
    EXPECT_EQ(ran, std::vector<std::string>{marker_of(*c.runs)});
    ASSERT_EQ(t.host.programs_run().size(), 1u);
    EXPECT_EQ(fs::weakly_canonical(t.host.programs_run()[0]),
              fs::weakly_canonical(t.dir.path() / *c.runs));
    EXPECT_EQ(t.machine.dos().last_exec_status(), 0);
  } else {
    EXPECT_TRUE(ran.empty()) << ran.front();
  }
  EXPECT_FALSE(outside.ran());
}

// Dos::exec alone: the result and the host path it hands to the host.
TEST_P(ProgramLinkTest, ExecResolvesThePathOrReportsNoSuchProgram) {
  const ProgramCase& c = GetParam();
  vxtest::TestMachine t;
  const Outside outside(t.dir.path());
  make_folder(t.dir.path(), c, outside);
  const std::string dos_path = outside.dos(with_folder_names(c.dos_path, t.dir.path()));
  const uint16_t result = t.machine.dos().exec(dos_path);
  if (c.runs) {
    EXPECT_EQ(result, 0);
    ASSERT_EQ(t.host.programs_run().size(), 1u);
    EXPECT_EQ(fs::weakly_canonical(t.host.programs_run()[0]),
              fs::weakly_canonical(t.dir.path() / *c.runs));
    const auto resolved = t.machine.dos().files().resolve(dos_path);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(fs::weakly_canonical(*resolved), fs::weakly_canonical(t.dir.path() / *c.runs));
  } else {
    EXPECT_EQ(result, dos_path.size() > platform::Dos::kMaxPath
                          ? platform::DosFiles::kErrorPathNotFound
                          : platform::DosFiles::kErrorFileNotFound);
    EXPECT_TRUE(t.host.programs_run().empty());
  }
}

// A file with the execute bit but no interpreter line is no program: nothing reads it as
// shell commands.
TEST(ProgramLink, AFileWithoutInterpreterLineIsNotHandedToAShell) {
  vxtest::TestMachine t;
  const fs::path file = t.dir.path() / "NOTAPROG";
  std::ofstream(file, std::ios::binary)
      << ": > '" << (t.dir.path() / "ran-shell").string() << "'\n";
  fs::permissions(file, fs::perms::owner_all);
  t.host.set_really_run_programs(true);
  EXPECT_EQ(t.machine.dos().exec("NOTAPROG"), platform::DosFiles::kErrorFileNotFound);
  EXPECT_FALSE(fs::exists(t.dir.path() / "ran-shell"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramLinkTest, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
