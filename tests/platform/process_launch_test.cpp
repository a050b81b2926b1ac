// Programs of program links as the host runs them: without the reader's standard input, and
// ended (SIGTERM, then SIGKILL 2 s later) when the reader is asked to end meanwhile.

#include "platform/process_launch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

fs::path script(const vxtest::TempDir& dir, const std::string& name, const std::string& body) {
  const fs::path file = dir.path() / name;
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

TEST(ProcessLaunch, TheProgramDoesNotReadTheReadersInput) {
  vxtest::TempDir dir;
  const fs::path out = dir.path() / "input";
  const fs::path p = script(dir, "P", "readlink /proc/self/fd/0 > '" + out.string() + "'");
  EXPECT_EQ(platform::run_program_directly(p), 0);
  std::string input;
  std::getline(std::ifstream(out), input);
  EXPECT_EQ(input, "/dev/null");
}

TEST(ProcessLaunch, AStopRequestEndsTheProgram) {
  struct Case {
    const char* name;
    const char* body;
    int status;
  };
  const Case cases[] = {
      {"ends at SIGTERM", "exec sleep 30", 128 + SIGTERM},
      {"ignores SIGTERM", "trap '' TERM; exec sleep 30", 128 + SIGKILL},
      {"ends by itself", "exit 3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TempDir dir;
    int asked = 0;
    const int status = platform::run_program_directly(script(dir, "P", c.body), [&] {
      return ++asked > 3;  // asked a few times first: the program runs meanwhile
    });
    EXPECT_EQ(status, c.status);
  }
  EXPECT_EQ(platform::run_program_directly("/nonexistent/program", [] { return false; }), -1);
}

}  // namespace
