#include "os/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "os/program_file.h"
#include "os/unique_fd.h"

extern char** environ;

namespace os {
namespace {

namespace fs = std::filesystem;

constexpr long kLookIntervalNs = 10'000'000;  // 10 ms
constexpr int kTermGraceLooks = 200;          // 2 s before SIGKILL
constexpr int kKillWaitLooks = 100;           // then at most 1 s more
// The descriptors the child has when it starts the program (or the sandbox).
constexpr int kProgramFd = 3;  // the program's bytes: the sandbox reads them, exec uses them
constexpr int kReportFd = 4;   // how exec failed, if it did; closed by a successful exec
constexpr int kFirstExtraFd = 5;
// Descriptors the parent prepares start here, clear of those the child arranges.
constexpr int kPreparedFdFloor = 10;
// Inside the sandbox, the copy of the program stands here.
constexpr char kSandboxProgramFolder[] = "/run/vellaxo";

void nap() {
  timespec t{0, kLookIntervalNs};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

int status_of(int raw) {
  if (WIFEXITED(raw)) {
    return WEXITSTATUS(raw);
  }
  return 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
}

// The whole group; before the child has made its group, the child alone.
void signal_group(pid_t group, int sig) {
  if (::kill(-group, sig) != 0 && errno == ESRCH) {
    ::kill(group, sig);
  }
}

bool group_exists(pid_t group) {
  return ::kill(-group, 0) == 0 || errno == EPERM;
}

// Collects the group's members that ended and are ours to collect.
void reap_group(pid_t group) {
  int raw = 0;
  while (::waitpid(-group, &raw, WNOHANG) > 0) {
  }
}

// A descriptor copy at kPreparedFdFloor or above, closed at exec; -1 on failure.
int prepared(int fd) {
  return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, kPreparedFdFloor);
}

// What the child does between fork and exec, prepared before the fork: after it, only
// calls that are safe in a child of a threaded process are made.
struct ChildPlan {
  pid_t parent = 0;
  int null_fd = -1;
  int program_fd = -1;
  int report_fd = -1;
  int folder_fd = -1;
  bool program_fd_inherited = false;  // the sandbox reads it; otherwise it closes at exec
  bool exec_from_fd = false;          // execveat on the program itself
  const char* exec_path = nullptr;    // else this file (an interpreter, the sandbox)
  char** argv = nullptr;
  int open_max = 1024;
};

// Tells the parent why the program could not be started, through kReportFd.
[[noreturn]] void fail_in_child(int error) {
  const ssize_t ignored = ::write(kReportFd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

[[noreturn]] void run_child(const ChildPlan& plan) {
  // A session and group of its own, no controlling terminal.
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != plan.parent) {
    ::_exit(127);  // the reader ended before the line above
  }
  // Signals as a new program expects them: nothing ignored, nothing blocked.
  struct sigaction initial {};
  initial.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) {
      ::sigaction(sig, &initial, nullptr);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Descriptors 0 to 2 (standard input from /dev/null), and nothing else past the exec.
  if (::dup2(plan.report_fd, kReportFd) < 0 || ::fcntl(kReportFd, F_SETFD, FD_CLOEXEC) < 0) {
    ::_exit(127);
  }
  if (::fchdir(plan.folder_fd) != 0) {
    fail_in_child(errno);
  }
  if (::dup2(plan.null_fd, STDIN_FILENO) < 0 || ::dup2(plan.program_fd, kProgramFd) < 0 ||
      (!plan.program_fd_inherited && ::fcntl(kProgramFd, F_SETFD, FD_CLOEXEC) < 0)) {
    fail_in_child(errno);
  }
  if (::syscall(SYS_close_range, kFirstExtraFd, ~0U, 0) != 0) {
    for (int fd = kFirstExtraFd; fd < plan.open_max; ++fd) {
      ::close(fd);
    }
  }
  if (plan.exec_from_fd) {
    ::syscall(SYS_execveat, kProgramFd, "", plan.argv, environ, AT_EMPTY_PATH);
  } else {
    ::execve(plan.exec_path, plan.argv, environ);
  }
  fail_in_child(errno);
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) {
    out.push_back(s.data());
  }
  out.push_back(nullptr);
  return out;
}

// Runs `argv` with nothing to read and nowhere to write; true when it ended with status 0.
bool runs_quietly(const std::vector<std::string>& command) {
  std::vector<std::string> strings = command;
  std::vector<char*> argv = pointers(strings);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return false;
  }
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

// The sandbox's view of the system: its folders read-only, the usual links as they are.
void add_system(std::vector<std::string>& args) {
  for (const char* folder :
       {"/usr", "/etc", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (fs::is_symlink(st)) {
      args.insert(args.end(), {"--symlink", fs::read_symlink(folder, ec).string(), folder});
    } else if (fs::is_directory(st)) {
      args.insert(args.end(), {"--ro-bind", folder, folder});
    }
  }
}

std::vector<std::string> sandbox_base(const std::string& bwrap) {
  std::vector<std::string> args = {bwrap,           "--unshare-all", "--die-with-parent",
                                   "--new-session", "--cap-drop",    "ALL"};
  add_system(args);
  args.insert(args.end(), {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp", "--tmpfs", "/run",
                           "--dir", kSandboxProgramFolder});
  return args;
}

}  // namespace

std::string find_bubblewrap() {
  for (const char* candidate : {"/usr/bin/bwrap", "/bin/bwrap", "/usr/local/bin/bwrap"}) {
    struct stat st {};
    if (::stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXOTH) != 0) {
      return candidate;
    }
  }
  return {};
}

std::vector<std::string> sandbox_command(const std::string& bwrap, const std::string& folder,
                                         const std::string& program_name, int data_fd) {
  std::vector<std::string> args = sandbox_base(bwrap);
  const std::string inside = std::string(kSandboxProgramFolder) + "/" + program_name;
  args.insert(args.end(), {"--ro-bind", folder, folder, "--perms", "0555", "--ro-bind-data",
                           std::to_string(data_fd), inside, "--chdir", folder, "--", inside});
  return args;
}

bool ProgramRunner::sandbox_available() {
  if (sandbox_ < 0) {
    const std::string bwrap = find_bubblewrap();
    std::vector<std::string> probe = sandbox_base(bwrap);
    probe.insert(probe.end(), {"--", "/bin/true"});
    sandbox_ = !bwrap.empty() && runs_quietly(probe) ? 1 : 0;
  }
  return sandbox_ == 1;
}

int ProgramRunner::run(const ProgramFile& program, bool fenced, const StopRequested& stop) {
  if (fenced && !sandbox_available()) {
    return -1;  // asked to fence it and cannot: it does not run
  }
  // Groups that are gone need no ending at the end.
  std::erase_if(groups_, [](pid_t group) {
    reap_group(group);
    return !group_exists(group);
  });
  ChildPlan plan;
  plan.parent = ::getpid();
  std::vector<std::string> command;
  if (fenced) {
    command = sandbox_command(find_bubblewrap(), program.folder().string(),
                              program.path().filename().string(), kProgramFd);
    plan.program_fd_inherited = true;
  } else if (program.is_script()) {
    // The checked interpreter itself, reading the script through the reader's descriptor of
    // it: the kernel would read the "#!" line again, and leave the program a descriptor.
    command.push_back(program.interpreter());
    if (!program.interpreter_argument().empty()) {
      command.push_back(program.interpreter_argument());
    }
    command.push_back("/proc/" + std::to_string(plan.parent) + "/fd/" +
                      std::to_string(program.fd()));
  } else {
    command.push_back(program.path().string());
    plan.exec_from_fd = true;
  }
  std::vector<char*> argv = pointers(command);
  plan.argv = argv.data();
  plan.exec_path = argv.front();
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    plan.open_max = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
  }
  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) {
    return -1;
  }
  const UniqueFd report_read(report[0]);
  UniqueFd report_write(prepared(report[1]));
  ::close(report[1]);
  const UniqueFd null_fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const UniqueFd null_prepared(prepared(null_fd.get()));
  const UniqueFd program_prepared(prepared(program.fd()));
  const UniqueFd folder_fd(::open(program.folder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const UniqueFd folder_prepared(prepared(folder_fd.get()));
  if (!report_write.valid() || !null_prepared.valid() || !program_prepared.valid() ||
      !folder_prepared.valid()) {
    return -1;
  }
  plan.report_fd = report_write.get();
  plan.null_fd = null_prepared.get();
  plan.program_fd = program_prepared.get();
  plan.folder_fd = folder_prepared.get();
  // What programs leave behind when they end becomes the reader's to end and collect.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t pid = ::fork();
  if (pid < 0) {
    return -1;
  }
  if (pid == 0) {
    run_child(plan);
  }
  groups_.push_back(pid);
  report_write.reset();
  // The report's end closes at the exec: nothing read means the program started.
  int exec_error = 0;
  ssize_t n = 0;
  while ((n = ::read(report_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  int raw = 0;
  if (n > 0) {
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  // Looks at the program and at the stop request in turn; once stopping, counts the grace.
  int looks_since_term = -1;
  for (;;) {
    const pid_t done = ::waitpid(pid, &raw, stop ? WNOHANG : 0);
    if (done == pid) {
      reap_group(pid);
      return status_of(raw);
    }
    if (done < 0 && errno != EINTR) {
      return -1;
    }
    if (!stop) {
      continue;
    }
    if (looks_since_term < 0 && stop()) {
      signal_group(pid, SIGTERM);
      looks_since_term = 0;
    } else if (looks_since_term >= 0 && ++looks_since_term == kTermGraceLooks) {
      signal_group(pid, SIGKILL);
    }
    nap();
  }
}

void ProgramRunner::end_leftovers() {
  std::vector<pid_t> alive;
  for (const pid_t group : groups_) {
    reap_group(group);
    if (group_exists(group)) {
      signal_group(group, SIGTERM);
      alive.push_back(group);
    }
  }
  groups_.clear();
  for (int look = 0; !alive.empty() && look < kTermGraceLooks + kKillWaitLooks; ++look) {
    if (look == kTermGraceLooks) {
      for (const pid_t group : alive) {
        signal_group(group, SIGKILL);
      }
    }
    nap();
    std::erase_if(alive, [](pid_t group) {
      reap_group(group);
      return !group_exists(group);
    });
  }
}

ProgramRunner::~ProgramRunner() {
  end_leftovers();
}

}  // namespace os
