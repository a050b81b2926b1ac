// Programs of program links as the host opens and starts them: which files are programs at
// all (hostile ones are not), what a program gets (no input, no descriptor of the reader's),
// how it and what it starts are ended, and the sandbox.

#include "os/program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os/program_file.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using os::ProgramFile;
using os::ProgramRunner;

fs::path script(const fs::path& dir, const std::string& name, const std::string& body,
                const std::string& interpreter = "/bin/sh") {
  const fs::path file = dir / name;
  std::ofstream(file) << "#!" << interpreter << "\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

std::string first_line(const fs::path& file) {
  std::string line;
  std::getline(std::ifstream(file), line);
  return line;
}

// Whether the process runs: it exists and has not ended (a zombie has).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Opens `name` in the folder as the host does; nothing when it is no program.
std::optional<ProgramFile> open_program(const vxtest::TempDir& dir, const std::string& name) {
  std::string reason;
  return ProgramFile::open(dir.path(), dir.path() / name, &reason);
}

// Runs the program `name` of `dir`, unfenced, with the reader's standard output caught in a
// file: its status and all it wrote there.
std::pair<int, std::string> run_caught(const vxtest::TempDir& dir, const std::string& name) {
  const fs::path out = dir.path() / "out";
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  std::fflush(stdout);
  ::dup2(file, STDOUT_FILENO);
  ProgramRunner runner;
  const int status = runner.run(*open_program(dir, name), false);
  runner.end_leftovers();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(file);
  std::ifstream in(out, std::ios::binary);
  return {status, std::string(std::istreambuf_iterator<char>(in), {})};
}

struct HostileCase {
  const char* name;
  void (*make)(const vxtest::TempDir& dir, const vxtest::TempDir& outside);
  bool opens;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramFileTest : public testing::TestWithParam<HostileCase> {};

// Each case leaves a file "P" in the issue's folder; only real programs of the issue open.
TEST_P(ProgramFileTest, OnlyTheIssuesOwnProgramsOpen) {
  const HostileCase& c = GetParam();
  vxtest::TempDir dir;
  vxtest::TempDir outside;
  c.make(dir, outside);
  std::string reason;
  const auto program = ProgramFile::open(dir.path(), dir.path() / "P", &reason);
  EXPECT_EQ(program.has_value(), c.opens) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProgramFileTest,
    testing::Values(HostileCase{"shell_script",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  script(d.path(), "P", "exit 0");
                                },
                                true},
                    HostileCase{"script_with_argument",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  script(d.path(), "P", "exit 0", "/bin/sh -e");
                                },
                                true},
                    HostileCase{"native_program",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  fs::copy_file("/bin/true", d.path() / "P");
                                },
                                true},
                    HostileCase{"link_inside",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  script(d.path(), "Q", "exit 0");
                                  fs::create_symlink("Q", d.path() / "P");
                                },
                                true},
                    HostileCase{"hard_link_to_a_file_outside",
                                [](const vxtest::TempDir& d, const vxtest::TempDir& out) {
                                  fs::create_hard_link(script(out.path(), "GO", "exit 0"),
                                                       d.path() / "P");
                                },
                                false},
                    HostileCase{"link_outside",
                                [](const vxtest::TempDir& d, const vxtest::TempDir& out) {
                                  fs::create_symlink(script(out.path(), "GO", "exit 0"),
                                                     d.path() / "P");
                                },
                                false},
                    HostileCase{"interpreter_outside_the_system",
                                [](const vxtest::TempDir& d, const vxtest::TempDir& out) {
                                  fs::copy_file("/bin/sh", out.path() / "sh");
                                  script(d.path(), "P", "exit 0", (out.path() / "sh").string());
                                },
                                false},
                    HostileCase{"interpreter_in_the_folder",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  fs::copy_file("/bin/sh", d.path() / "sh");
                                  script(d.path(), "P", "exit 0", "./sh");
                                },
                                false},
                    HostileCase{"interpreter_through_env",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  script(d.path(), "P", "exit 0", "/usr/bin/env sh");
                                },
                                false},
                    HostileCase{"no_interpreter_line",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  std::ofstream(d.path() / "P") << "exit 0\n";
                                  fs::permissions(d.path() / "P", fs::perms::owner_all);
                                },
                                false},
                    HostileCase{"not_executable",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  script(d.path(), "P", "exit 0");
                                  fs::permissions(d.path() / "P", fs::perms::owner_read);
                                },
                                false},
                    HostileCase{"fifo",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  ::mkfifo((d.path() / "P").c_str(), 0700);
                                },
                                false},
                    HostileCase{"folder",
                                [](const vxtest::TempDir& d, const vxtest::TempDir&) {
                                  fs::create_directory(d.path() / "P");
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramRunner, TheProgramGetsNoInputAndNoDescriptorOfTheReaders) {
  vxtest::TempDir dir;
  // A descriptor of the reader's that does not close at exec, as SDL's disk audio file.
  const int planted = ::open((dir.path() / "secret").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(planted, 0);
  const fs::path out = dir.path() / "fds";
  script(dir.path(), "P",
         "readlink /proc/$$/fd/0 > '" + out.string() + "'\n" +
             "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done >> '" + out.string() + "'\n" +
             "exit 0");
  ProgramRunner runner;
  EXPECT_EQ(runner.run(*open_program(dir, "P"), false), 0);
  ::close(planted);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "/dev/null");
  while (std::getline(in, line)) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

TEST(ProgramRunner, RunsInTheIssuesFolder) {
  vxtest::TempDir dir;
  script(dir.path(), "P", "pwd > where");
  ProgramRunner runner;
  EXPECT_EQ(runner.run(*open_program(dir, "P"), false), 0);
  EXPECT_EQ(first_line(dir.path() / "where"), fs::canonical(dir.path()).string());
}

// A stop request (the reader asked to end) ends the program and everything it started:
// SIGTERM to the group, SIGKILL 2 s later to what ignores it.
TEST(ProgramRunner, AStopRequestEndsTheWholeGroup) {
  struct Case {
    const char* name;
    const char* body;
    int status;
  };
  const Case cases[] = {
      {"ends at SIGTERM", "exec sleep 30", 128 + SIGTERM},
      {"ignores SIGTERM", "trap '' TERM; sleep 30", 128 + SIGKILL},
      {"forks a child that ignores SIGTERM",
       "trap '' TERM; (trap '' TERM; exec sleep 30) & echo $! > child; wait", 128 + SIGKILL},
      {"ends by itself", "exit 3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TempDir dir;
    script(dir.path(), "P", c.body);
    ProgramRunner runner;
    int asked = 0;
    const int status = runner.run(*open_program(dir, "P"), false, [&] {
      return ++asked > 20;  // asked a few times first: the program runs meanwhile
    });
    EXPECT_EQ(status, c.status);
    if (fs::exists(dir.path() / "child")) {
      EXPECT_FALSE(running(std::stoi(first_line(dir.path() / "child"))));
    }
  }
}

// A program that ends but leaves a child behind, one that ignores SIGTERM: the child is
// ended when the reader ends (the runner goes).
TEST(ProgramRunner, WhatAProgramLeavesRunningEndsWithTheReader) {
  vxtest::TempDir dir;
  script(dir.path(), "P", "(trap '' TERM; exec sleep 30) & echo $! > child");
  pid_t child = 0;
  {
    ProgramRunner runner;
    EXPECT_EQ(runner.run(*open_program(dir, "P"), false), 0);
    child = std::stoi(first_line(dir.path() / "child"));
    EXPECT_TRUE(running(child));
  }
  EXPECT_FALSE(running(child));
}

// The reader killed outright (SIGKILL: nothing of it runs any more) takes its program along,
// and everything the program started: in a session of its own, or deaf to SIGTERM.
TEST(ProgramRunner, TheProgramDiesWithTheReader) {
  struct Case {
    const char* name;
    const char* body;  // writes the pid to watch into "pid"
  };
  const Case cases[] = {
      {"the program", "echo $$ > pid.tmp; mv pid.tmp pid; exec sleep 30"},
      {"a child in a session of its own",
       "setsid sleep 30 & echo $! > pid.tmp; mv pid.tmp pid; exec sleep 30"},
      {"a child deaf to SIGTERM of a program deaf to it",
       "trap '' TERM; (trap '' TERM; exec sleep 30) & echo $! > pid.tmp; mv pid.tmp pid; wait"},
      {"a child left behind in a session of its own",
       "setsid sleep 30 & echo $! > pid.tmp; mv pid.tmp pid; exit 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TempDir dir;
    script(dir.path(), "P", c.body);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      ProgramRunner runner;
      std::string reason;
      auto program = ProgramFile::open(dir.path(), dir.path() / "P", &reason);
      runner.run(*program, false);
      ::pause();  // the reader runs on until it is killed
      ::_exit(0);
    }
    for (int i = 0; i < 500 && !fs::exists(dir.path() / "pid"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(dir.path() / "pid"));
    const pid_t watched = std::stoi(first_line(dir.path() / "pid"));
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
    // Not a timing check: it ends within the 2 s grace; any delay passes.
    for (int i = 0; i < 1000 && running(watched); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(running(watched));
  }
}

// What the program writes reaches the reader's standard output with no control sequence:
// a terminal's clipboard and title are not the program's to set.
TEST(ProgramRunner, TheProgramsOutputCarriesNoControlSequence) {
  vxtest::TempDir dir;
  script(dir.path(), "P",
         "printf 'a\\033]52;c;ZWNobw==\\007b\\033]0;title\\007\\302\\233c\\tok\\n'");
  const auto [status, out] = run_caught(dir, "P");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.substr(0, out.find('\n')), "a?]52;c;ZWNobw==?b?]0;title??c\tok");
}

// A program that writes without end passes on kMostProgramOutputBytes, then a line saying
// the rest was dropped, once; it is not held up meanwhile.
TEST(ProgramRunner, TheProgramsOutputIsBounded) {
  vxtest::TempDir dir;
  script(dir.path(), "P", "yes 0123456789abcdef | head -c 3000000; echo end");
  const auto [status, text] = run_caught(dir, "P");
  EXPECT_EQ(status, 0);
  const std::string dropped = os::kProgramOutputDropped;
  ASSERT_EQ(text.size(), os::kMostProgramOutputBytes + dropped.size());
  EXPECT_EQ(text.substr(os::kMostProgramOutputBytes), dropped);
}

// While the program link is followed again and again, another process swaps "T" between a
// program of the issue and a link to one outside: the outside one never runs.
TEST(ProgramRunner, SwappingTheFileWhileItIsStartedNeverRunsAnotherOne) {
  vxtest::TempDir outside;
  script(outside.path(), "GO", ": > '" + (outside.path() / "ran").string() + "'");
  vxtest::TestMachine t;
  t.host.set_really_run_programs(true);
  const fs::path dir = t.dir.path();
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    const std::string inside = "#!/bin/sh\nexit 0\n";
    const std::string t_new = (dir / "T.new").string();
    for (int i = 0; !done; ++i) {
      if (i % 2 == 0) {
        const int fd = ::open(t_new.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0700);
        if (fd >= 0) {
          const ssize_t n = ::write(fd, inside.data(), inside.size());
          (void)n;
          ::close(fd);
        }
      } else {
        ::symlink((outside.path() / "GO").c_str(), t_new.c_str());
      }
      if (::rename(t_new.c_str(), (dir / "T").c_str()) != 0) {
        ::unlink(t_new.c_str());
      }
      ++swaps;
    }
  });
  for (int i = 0; i < 200; ++i) {
    // Each launch meets the swapping under way, however the threads are scheduled. Whether
    // a launch runs the inside program or is refused depends on that schedule; neither is
    // counted here.
    for (const int seen = swaps; swaps == seen;) {
      std::this_thread::yield();
    }
    t.machine.dos().exec("T");
  }
  done = true;
  swapper.join();
  EXPECT_FALSE(fs::exists(outside.path() / "ran"));
  // The checks do not simply refuse everything: once the file holds still, the program of
  // the issue runs.
  fs::remove(dir / "T");
  script(dir, "T", ": > '" + (dir / "ran").string() + "'");
  EXPECT_EQ(t.machine.dos().exec("T"), 0);
  EXPECT_TRUE(fs::exists(dir / "ran"));
}

// Where bubblewrap can make its sandbox (CI runs as root in a container that allows it):
// the program sees the issue's folder read-only and nothing of the home folder or the
// network, and has no descriptor beyond 0 to 2.
TEST(ProgramRunner, AFencedProgramSeesOnlyTheFolderAndTheSystem) {
  ASSERT_FALSE(os::find_bubblewrap().empty())
      << "bubblewrap is not installed (scripts/install-deps installs it)";
  ProgramRunner runner;
  if (!runner.sandbox_available()) {
    GTEST_SKIP() << "bubblewrap cannot make its namespaces here";
  }
  vxtest::TempDir dir;
  vxtest::TempDir home;  // stands for the user's home, outside the issue's folder
  std::ofstream(home.path() / "private") << "x";
  std::ofstream(dir.path() / "ARTICLE") << "x";
  script(dir.path(), "P",
         "[ -e ARTICLE ] && echo sees-folder\n"
         "[ -e '" +
             (home.path() / "private").string() +
             "' ] && echo sees-home\n"
             "touch written 2>/dev/null && echo writes-folder\n"
             "[ $(grep -c : /proc/net/dev) -le 1 ] && echo no-network\n"
             "[ $(ulimit -v) = 4194304 ] && echo memory-limited\n"
             "head -c 300000000 /dev/zero > /tmp/big 2>/dev/null\n"
             "[ $(stat -c %s /tmp/big) -le 268435456 ] && echo tmp-limited\n"
             "for fd in /proc/$$/fd/*; do [ ${fd##*/} -gt 2 ] && readlink $fd; done; echo end");
  // The program's standard output is the reader's: catch it in a file for the test.
  const fs::path out = dir.path().parent_path() / (dir.path().filename().string() + ".out");
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  std::fflush(stdout);
  ::dup2(file, STDOUT_FILENO);
  const int status = runner.run(*open_program(dir, "P"), true);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(file);
  EXPECT_EQ(status, 0);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(out);
  // Beyond 0 to 2, the shell holds only its script (the sandbox's copy of the program).
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> seen;
  while (std::getline(lines, line)) {
    if (line.rfind("/run/vellaxo/P", 0) != 0) {
      seen.push_back(line);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"sees-folder", "no-network", "memory-limited",
                                            "tmp-limited", "end"}))
      << text;
  EXPECT_FALSE(fs::exists(dir.path() / "written"));
}

// A folder that holds more than the issue: the fence shows only the container and the
// program of it.
TEST(ProgramRunner, AFenceOverAFolderOfOtherFilesShowsOnlyTheIssuesFiles) {
  ProgramRunner runner;
  if (!runner.sandbox_available()) {
    GTEST_SKIP() << "bubblewrap cannot make its namespaces here";
  }
  vxtest::TempDir dir;
  std::ofstream(dir.path() / "Vx#4.exe") << "MZ";
  std::ofstream(dir.path() / "id_rsa") << "secret";
  const fs::path real = fs::canonical(dir.path());
  script(dir.path(), "P",
         "[ -e 'Vx#4.exe' ] && echo sees-container\n[ -e id_rsa ] && echo sees-key\necho end > "
         "/dev/stderr");
  const fs::path out = real.parent_path() / (real.filename().string() + ".out");
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  std::fflush(stdout);
  ::dup2(file, STDOUT_FILENO);
  const int status = runner.run(*open_program(dir, "P"), true, {},
                                {(real / "Vx#4.exe").string(), (real / "P").string()});
  runner.end_leftovers();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(file);
  EXPECT_EQ(status, 0);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(out);
  EXPECT_EQ(text, "sees-container\nend\n");
}

}  // namespace
