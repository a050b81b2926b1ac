// Faults that whole runs of the reader once showed (the monkey run, fault injection, program
// links), each kept as a named case on a small issue built in the test. Add each new finding
// here: its name and a body that fails on the old behaviour.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shell/reader.h"
#include "support/session_script.h"
#include "support/synthetic_issue.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// The demo-free issue: the screen resources, the intro picture and a contents article.
void write_issue(vxtest::TestMachine& t, const std::string& contents) {
  auto members = vxtest::base_members();
  members.push_back({"TARTALOM.TXT", vxtest::article(contents)});
  t.write_container(members);
}

// Start-up, the scheme button pressed, then quit.
void run_scheme_press_and_quit(vxtest::TestMachine& t) {
  shell::Reader reader(t.machine);
  vxtest::SessionScript script(t, reader);
  script.close_picture().click(0x83);
  EXPECT_EQ(script.run(), 0);
  EXPECT_EQ(t.host.text(), "Have a nice DOS (or other system) at least 7.0");
}

// A configuration file shorter than three bytes had the scheme written into its first
// byte at the ending: an empty file became one byte long. Such a file is now left alone.
void short_configuration_file_is_left_alone() {
  for (const std::vector<uint8_t>& config :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{1}, std::vector<uint8_t>{1, 0}}) {
    SCOPED_TRACE(config.size());
    vxtest::TestMachine t;
    write_issue(t, "Contents\r\n");
    t.dir.write("Vx.Cfg", config);
    run_scheme_press_and_quit(t);
    EXPECT_EQ(t.dir.read("Vx.Cfg"), config);
    EXPECT_EQ(t.machine.dos().files().open_handle_count(), 0u);
  }
}

// A program path longer than DOS takes was cut to its first 128 characters, and a file of
// that shorter name ran instead. Now nothing runs.
void program_path_longer_than_dos_takes_runs_nothing() {
  vxtest::TestMachine t;
  const std::string cut(128, 'L');
  const fs::path decoy = t.dir.path() / cut;
  std::ofstream(decoy) << "#!/bin/sh\n: > '" << (t.dir.path() / "decoy-ran").string() << "'\n";
  fs::permissions(decoy, fs::perms::owner_all);
  write_issue(t, "Contents\r\nRun\x05" + std::string(130, 'L') + std::string(1, '\0') + "\r\n");
  t.dir.write("Vx.Cfg", {0, 0, 50});
  t.host.set_really_run_programs(true);
  shell::Reader reader(t.machine);
  vxtest::SessionScript script(t, reader);
  script.close_picture().follow(vxtest::Link::kProgram);
  EXPECT_EQ(script.run(), 0);
  EXPECT_TRUE(t.host.programs_run().empty());
  EXPECT_FALSE(fs::exists(t.dir.path() / "decoy-ran"));
  EXPECT_EQ(t.machine.dos().exec(std::string(128, 'L')), platform::DosFiles::kErrorPathNotFound);
}

struct ReaderRegression {
  const char* name;
  void (*body)();
};

const ReaderRegression kRegressions[] = {
    {"short_configuration_file_is_left_alone", short_configuration_file_is_left_alone},
    {"program_path_longer_than_dos_takes_runs_nothing",
     program_path_longer_than_dos_takes_runs_nothing},
};

void PrintTo(const ReaderRegression& r, std::ostream* os) {
  *os << r.name;
}

class ReaderRegressionTest : public testing::TestWithParam<ReaderRegression> {};

TEST_P(ReaderRegressionTest, StaysFixed) {
  GetParam().body();
}

INSTANTIATE_TEST_SUITE_P(Findings, ReaderRegressionTest, testing::ValuesIn(kRegressions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
