// A host that cannot start programs (the browser) is handed the program link's path to
// show, and the launch fails as for a missing program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/dos/dos_files.h"
#include "platform/machine.h"
#include "support/test_machine.h"

namespace {

class NoProgramsHost : public hosts::HeadlessHost {
 public:
  bool can_run_programs() const override { return false; }
  void show_program_path(std::string_view dos_path) override { shown.emplace_back(dos_path); }
  std::vector<std::string> shown;
};

TEST(ProgramLinks, AHostWithoutProgramsShowsThePathAndRunsNothing) {
  vxtest::TempDir dir;
  dir.write("HELLO", {'#', '!'});
  NoProgramsHost host;
  platform::MachineConfig config;
  config.current_directory = dir.path();
  platform::Machine machine(host, config);
  struct Case {
    std::string path;
    bool shown;
  };
  const Case cases[] = {
      {"HELLO", true},              // there, and still not run
      {"MISSING\\PROG.EXE", true},  // not there: the path is what the link says
      {std::string("A\x01\xFF", 3), true},
      {"", false},
      {std::string(200, 'X'), false},  // longer than DOS takes: refused before
  };
  for (const Case& c : cases) {
    host.shown.clear();
    EXPECT_NE(machine.dos().exec(c.path), 0) << c.path;
    ASSERT_EQ(host.shown.size(), c.shown ? 1u : 0u) << c.path;
    if (c.shown) {
      EXPECT_EQ(host.shown[0], c.path);
    }
  }
  EXPECT_TRUE(host.programs_run().empty());
}

}  // namespace
