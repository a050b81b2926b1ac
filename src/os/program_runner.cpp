#include "os/program_runner.h"

#include <fcntl.h>
#include <poll.h>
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
#include <cstring>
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

// How many processes the user runs now: the fence may start kMoreProcesses more (the
// kernel counts a user's processes as one, inside the fence and out).
rlim_t processes_of_user() {
  const uid_t uid = ::getuid();
  rlim_t n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    struct stat st {};
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] >= '1' && name[0] <= '9' && ::stat(it->path().c_str(), &st) == 0 &&
        st.st_uid == uid) {
      ++n;
    }
  }
  return n;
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
  // The keeper's ends: the reader's life (end of file when it goes or asks the end), where
  // the program's wait status goes, and where its output is copied to.
  int life_fd = -1;
  int status_fd = -1;
  int output_fd = -1;    // in the program: the write end of the output pipe
  bool limited = false;  // fenced: the limits below apply
  rlim_t max_processes = 0;
};

// The fence's limits: address space, CPU time, the size of one file, processes.
constexpr rlim_t kMaxAddressSpace = rlim_t{4} << 30;
constexpr rlim_t kMaxCpuSeconds = 3600;
constexpr rlim_t kMaxFileBytes = rlim_t{256} << 20;
constexpr rlim_t kMoreProcesses = 256;  // beyond those the user runs already
// The fence's private /tmp.
constexpr char kSandboxTmpBytes[] = "268435456";  // 256 MB

// Tells the parent why the program could not be started, through kReportFd.
[[noreturn]] void fail_in_child(int error, int report_fd = kReportFd) {
  const ssize_t ignored = ::write(report_fd, &error, sizeof error);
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
  if (::dup2(plan.null_fd, STDIN_FILENO) < 0 || ::dup2(plan.output_fd, STDOUT_FILENO) < 0 ||
      ::dup2(plan.output_fd, STDERR_FILENO) < 0 || ::dup2(plan.program_fd, kProgramFd) < 0 ||
      (!plan.program_fd_inherited && ::fcntl(kProgramFd, F_SETFD, FD_CLOEXEC) < 0)) {
    fail_in_child(errno);
  }
  if (::syscall(SYS_close_range, kFirstExtraFd, ~0U, 0) != 0) {
    for (int fd = kFirstExtraFd; fd < plan.open_max; ++fd) {
      ::close(fd);
    }
  }
  if (plan.limited) {
    const std::pair<int, rlim_t> limits[] = {{RLIMIT_AS, kMaxAddressSpace},
                                             {RLIMIT_CPU, kMaxCpuSeconds},
                                             {RLIMIT_FSIZE, kMaxFileBytes},
                                             {RLIMIT_NPROC, plan.max_processes}};
    for (const auto& [resource, most] : limits) {
      rlimit now{};
      if (::getrlimit(resource, &now) == 0) {
        now.rlim_cur = std::min(now.rlim_cur, most);
        now.rlim_max = std::min(now.rlim_max, most);
        ::setrlimit(resource, &now);
      }
    }
  }
  if (plan.exec_from_fd) {
    ::syscall(SYS_execveat, kProgramFd, "", plan.argv, environ, AT_EMPTY_PATH);
  } else {
    ::execve(plan.exec_path, plan.argv, environ);
  }
  fail_in_child(errno);
}

// The keeper: between the reader and the program, a subreaper that every process the
// program starts falls back to when its parent ends, setsid or not. It copies the
// program's output with control sequences made harmless, reports the program's status,
// and when the reader goes (or asks the end) ends every process below it: SIGTERM, then
// SIGKILL until none is left. Only calls that are safe in a child of a threaded process.

// The children of this process, found through /proc (no allocation); returns how many.
size_t children_of_self(pid_t* out, size_t most) {
  const pid_t self = ::getpid();
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) {
    return 0;
  }
  size_t n = 0;
  alignas(8) char entries[4096];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, proc, entries, sizeof entries);
    if (got <= 0) {
      break;
    }
    for (long at = 0; at < got;) {
      const auto reclen = *reinterpret_cast<const unsigned short*>(entries + at + 16);
      const char* name = entries + at + 19;
      at += reclen;
      pid_t pid = 0;
      for (const char* c = name; *c != '\0'; ++c) {
        pid = *c >= '0' && *c <= '9' ? pid * 10 + (*c - '0') : -1;
        if (pid < 0) {
          break;
        }
      }
      if (pid <= 0) {
        continue;
      }
      char path[32] = "/proc/";
      char digits[12];
      int d = 0;
      for (pid_t v = pid; v > 0; v /= 10) {
        digits[d++] = static_cast<char>('0' + v % 10);
      }
      int p = 6;
      while (d > 0) {
        path[p++] = digits[--d];
      }
      const char tail[] = "/stat";
      for (const char c : tail) {
        path[p++] = c;
      }
      const int stat_fd = ::open(path, O_RDONLY | O_CLOEXEC);
      if (stat_fd < 0) {
        continue;
      }
      char text[512];
      const ssize_t len = ::read(stat_fd, text, sizeof text - 1);
      ::close(stat_fd);
      if (len <= 0) {
        continue;
      }
      // "PID (NAME) STATE PPID ...": the name may hold anything, so from its last ')'.
      ssize_t close_paren = len - 1;
      while (close_paren > 0 && text[close_paren] != ')') {
        --close_paren;
      }
      ssize_t i = close_paren + 4;  // ") S "
      pid_t parent = 0;
      while (i < len && text[i] >= '0' && text[i] <= '9') {
        parent = parent * 10 + (text[i++] - '0');
      }
      if (parent == self && n < most) {
        out[n++] = pid;
      }
    }
  }
  ::close(proc);
  return n;
}

// Output bytes as the terminal may see them: tabs and line ends pass; every other control
// character (ESC and all C0, DEL, and C1 as UTF-8 encodes it) becomes '?'.
struct OutputFilter {
  bool after_c2 = false;
  size_t filter(const char* in, size_t n, char* out) {
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(in[i]);
      if (after_c2) {
        after_c2 = false;
        if (b >= 0x80 && b <= 0x9F) {
          out[m++] = '?';
          continue;
        }
        out[m++] = static_cast<char>(0xC2);
      }
      if (b == 0xC2) {
        after_c2 = true;
      } else if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) {
        out[m++] = '?';
      } else {
        out[m++] = static_cast<char>(b);
      }
    }
    return m;
  }
};

// What of the program's output is still passed on (kMostProgramOutputBytes in all); the rest
// is read and dropped, so that the program never waits on a full pipe, and said so once.
struct OutputBudget {
  uint64_t left = kMostProgramOutputBytes;
  bool told = false;
};

void copy_output(int from, int to, OutputFilter& filter, OutputBudget& budget, bool* open) {
  char in[4096];
  char out[2 * sizeof in + sizeof kProgramOutputDropped];
  for (;;) {
    ssize_t n = ::read(from, in, sizeof in);
    if (n == 0) {
      *open = false;
      return;
    }
    if (n < 0) {
      if (errno != EINTR) {
        *open = errno == EAGAIN;
        return;
      }
      continue;
    }
    if (static_cast<uint64_t>(n) > budget.left) {
      n = static_cast<ssize_t>(budget.left);
    }
    budget.left -= static_cast<uint64_t>(n);
    size_t m = filter.filter(in, static_cast<size_t>(n), out);
    if (budget.left == 0 && !budget.told) {
      budget.told = true;
      std::memcpy(out + m, kProgramOutputDropped, sizeof kProgramOutputDropped - 1);
      m += sizeof kProgramOutputDropped - 1;
    }
    for (size_t done = 0; done < m;) {
      const ssize_t w = ::write(to, out + done, m - done);
      if (w < 0 && errno == EINTR) {
        continue;
      }
      if (w <= 0) {
        break;  // nowhere to write: the output is dropped
      }
      done += static_cast<size_t>(w);
    }
  }
}

// Closes every descriptor but those in `keep` (sorted, without repeats).
void close_all_but(const int* keep, size_t n, int open_max) {
  int from = 0;
  for (size_t i = 0; i <= n; ++i) {
    const int to = i < n ? keep[i] - 1 : open_max;
    if (to >= from && ::syscall(SYS_close_range, from, i < n ? to : ~0U, 0) != 0) {
      for (int fd = from; fd <= to; ++fd) {
        ::close(fd);
      }
    }
    if (i < n) {
      from = keep[i] + 1;
    }
  }
}

[[noreturn]] void run_keeper(ChildPlan plan) {
  ::setsid();  // out of the terminal's reach: a Ctrl+C there ends the reader, which ends all
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  if (::getppid() != plan.parent) {
    ::_exit(127);
  }
  plan.parent = ::getpid();  // the program's parent
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
  int keep[] = {STDOUT_FILENO,  plan.null_fd, plan.program_fd, plan.report_fd,
                plan.folder_fd, plan.life_fd, plan.status_fd};
  std::sort(std::begin(keep), std::end(keep));
  close_all_but(keep, std::size(keep), plan.open_max);
  int out[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0) {
    fail_in_child(errno, plan.report_fd);
  }
  const int out_read = ::fcntl(out[0], F_DUPFD_CLOEXEC, kPreparedFdFloor);
  plan.output_fd = ::fcntl(out[1], F_DUPFD_CLOEXEC, kPreparedFdFloor);
  ::close(out[0]);
  ::close(out[1]);
  if (out_read < 0 || plan.output_fd < 0) {
    fail_in_child(errno, plan.report_fd);
  }
  const pid_t program = ::fork();
  if (program < 0) {
    fail_in_child(errno, plan.report_fd);
  }
  if (program == 0) {
    run_child(plan);
  }
  ::close(plan.output_fd);
  ::close(plan.report_fd);
  ::fcntl(out_read, F_SETFL, O_NONBLOCK);
  OutputFilter filter;
  OutputBudget budget;
  bool output_open = true;
  bool life = true;
  bool program_done = false;
  int ending_looks = -1;  // since the end was asked: SIGTERM at 0, SIGKILL from the grace on
  for (;;) {
    // A pipe at its end is no longer watched (it would wake the poll at once, every time).
    pollfd fds[2] = {{life ? plan.life_fd : -1, POLLIN, 0},
                     {output_open ? out_read : -1, POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(kLookIntervalNs / 1'000'000));
    if (output_open) {
      copy_output(out_read, STDOUT_FILENO, filter, budget, &output_open);
    }
    if (life && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      life = false;
      ending_looks = 0;
    }
    int raw = 0;
    pid_t done = 0;
    while ((done = ::waitpid(-1, &raw, WNOHANG)) > 0) {
      if (done == program && !program_done) {
        program_done = true;
        if (output_open) {
          copy_output(out_read, STDOUT_FILENO, filter, budget, &output_open);
        }
        const ssize_t ignored = ::write(plan.status_fd, &raw, sizeof raw);
        (void)ignored;
      }
    }
    if (done < 0 && errno == ECHILD) {
      ::_exit(0);  // nothing of the program is left
    }
    if (ending_looks >= 0) {
      pid_t children[256];
      const int sig = ending_looks >= kTermGraceLooks ? SIGKILL : SIGTERM;
      if (ending_looks == 0 || sig == SIGKILL) {
        if (!program_done) {
          ::kill(-program, sig);
        }
        const size_t n = children_of_self(children, std::size(children));
        for (size_t i = 0; i < n; ++i) {
          ::kill(children[i], sig);
        }
      }
      ++ending_looks;
    }
  }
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
  args.insert(args.end(), {"--proc", "/proc", "--dev", "/dev", "--size", kSandboxTmpBytes,
                           "--tmpfs", "/tmp", "--tmpfs", "/run", "--dir", kSandboxProgramFolder});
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
                                         const std::string& program_name, int data_fd,
                                         const std::vector<std::string>& only_files) {
  std::vector<std::string> args = sandbox_base(bwrap);
  const std::string inside = std::string(kSandboxProgramFolder) + "/" + program_name;
  if (only_files.empty()) {
    args.insert(args.end(), {"--ro-bind", folder, folder});
  } else {
    // The folder empty, with only these files of it in their places.
    args.insert(args.end(), {"--dir", folder});
    for (const std::string& file : only_files) {
      args.insert(args.end(), {"--ro-bind", file, file});
    }
  }
  args.insert(args.end(), {"--perms", "0555", "--ro-bind-data", std::to_string(data_fd), inside,
                           "--chdir", folder, "--", inside});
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

int ProgramRunner::run(const ProgramFile& program, bool fenced, const StopRequested& stop,
                       const std::vector<std::string>& only_files) {
  if (fenced && !sandbox_available()) {
    return -1;  // asked to fence it and cannot: it does not run
  }
  // Keepers that are gone need no ending at the end.
  std::erase_if(keepers_, [](Keeper& k) { return ::waitpid(k.pid, nullptr, WNOHANG) == k.pid; });
  ChildPlan plan;
  plan.parent = ::getpid();
  std::vector<std::string> command;
  if (fenced) {
    command = sandbox_command(find_bubblewrap(), program.folder().string(),
                              program.path().filename().string(), kProgramFd, only_files);
    plan.program_fd_inherited = true;
    plan.limited = true;
    plan.max_processes = processes_of_user() + kMoreProcesses;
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
  // Each pipe's two ends: the keeper's copy at kPreparedFdFloor or above, the reader's.
  const auto make_pipe = [](UniqueFd& read_end, UniqueFd& write_end) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      return false;
    }
    read_end.reset(prepared(ends[0]));
    write_end.reset(prepared(ends[1]));
    ::close(ends[0]);
    ::close(ends[1]);
    return read_end.valid() && write_end.valid();
  };
  UniqueFd report_read, report_write, status_read, status_write, life_read, life_write;
  if (!make_pipe(report_read, report_write) || !make_pipe(status_read, status_write) ||
      !make_pipe(life_read, life_write)) {
    return -1;
  }
  const UniqueFd null_fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const UniqueFd null_prepared(prepared(null_fd.get()));
  const UniqueFd program_prepared(prepared(program.fd()));
  const UniqueFd folder_fd(::open(program.folder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const UniqueFd folder_prepared(prepared(folder_fd.get()));
  if (!null_prepared.valid() || !program_prepared.valid() || !folder_prepared.valid()) {
    return -1;
  }
  plan.report_fd = report_write.get();
  plan.null_fd = null_prepared.get();
  plan.program_fd = program_prepared.get();
  plan.folder_fd = folder_prepared.get();
  plan.life_fd = life_read.get();
  plan.status_fd = status_write.get();
  // Should a keeper be ended from outside, what it leaves becomes the reader's to end.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t pid = ::fork();
  if (pid < 0) {
    return -1;
  }
  if (pid == 0) {
    run_keeper(plan);
  }
  keepers_.push_back({pid, std::move(life_write)});
  report_write.reset();
  status_write.reset();
  life_read.reset();
  // The report's end closes at the program's exec (or the keeper's end): nothing read means
  // the program started.
  int exec_error = 0;
  ssize_t n = 0;
  while ((n = ::read(report_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  if (n > 0) {
    end_keeper(keepers_.back());
    keepers_.pop_back();
    return -1;
  }
  // The program's wait status comes from the keeper; a stop request ends it there.
  bool stopping = false;
  for (;;) {
    pollfd fd{status_read.get(), POLLIN, 0};
    const int ready = ::poll(&fd, 1, stop ? static_cast<int>(kLookIntervalNs / 1'000'000) : -1);
    if (ready < 0 && errno != EINTR) {
      return -1;
    }
    if (ready > 0) {
      int raw = 0;
      ssize_t got = 0;
      while ((got = ::read(status_read.get(), &raw, sizeof raw)) < 0 && errno == EINTR) {
      }
      return got == sizeof raw ? status_of(raw) : -1;
    }
    if (stop && !stopping && stop()) {
      stopping = true;
      keepers_.back().life.reset();  // the keeper ends the program and all it started
    }
  }
}

void ProgramRunner::end_keeper(Keeper& keeper) {
  keeper.life.reset();
  int raw = 0;
  for (int look = 0; look < kTermGraceLooks + 2 * kKillWaitLooks; ++look) {
    const pid_t done = ::waitpid(keeper.pid, &raw, WNOHANG);
    if (done == keeper.pid || (done < 0 && errno != EINTR)) {
      return;
    }
    nap();
  }
  // A keeper that does not end is ended; what it leaves falls to the reader (a subreaper).
  ::kill(keeper.pid, SIGKILL);
  while (::waitpid(keeper.pid, &raw, 0) < 0 && errno == EINTR) {
  }
}

void ProgramRunner::end_leftovers() {
  // Every keeper at once sees the end of its pipe, then each is waited for.
  for (Keeper& keeper : keepers_) {
    keeper.life.reset();
  }
  for (Keeper& keeper : keepers_) {
    end_keeper(keeper);
  }
  keepers_.clear();
}

ProgramRunner::~ProgramRunner() {
  end_leftovers();
}

}  // namespace os
