#pragma once
// Starts the programs of program links the way DOS function 4Bh does on this host: the file
// itself (program_file.h), from the descriptor it was checked through, with no arguments and
// the reader's environment, without a shell, in the folder, waiting for it to end.
//
// What the program gets, and what it may leave behind:
//  - standard input from /dev/null (the reader's terminal or piped answers are not its to
//    read), standard output and error into a pipe, and no other descriptor; what it writes
//    there reaches the reader's standard output with every control character but tab and
//    line end made '?' (no escape sequence reaches the terminal), kMostProgramOutputBytes of
//    it at most: the rest is read and dropped, and kProgramOutputDropped says so once;
//  - a session and process group of its own, and no controlling terminal to push keys into;
//  - it runs below a keeper process of its own, a subreaper (PR_SET_CHILD_SUBREAPER): every
//    process it starts falls to the keeper when its parent ends, setsid or not. When the
//    reader ends, however it ends (SIGKILL too: the keeper sees the end of a pipe only the
//    reader holds), or asks a stop, the keeper sends SIGTERM to the program's group and to
//    everything left below it, then SIGKILL 2 s later, again and again until none is left.
//    A program's leftovers also end when the reader ends normally.
// Fenced (where bubblewrap is installed and can make its namespaces here), the program runs
// in a sandbox: the system's folders and the folder read-only, nothing of the
// user's home or other files, a private /tmp, no network, its own process and user
// namespaces; it runs from a copy of the checked bytes. Inside the fence the program has
// limits: 4 GB of address space, an hour of CPU time, files of at most 256 MB, 256
// processes more than the user runs already, and a /tmp of 256 MB.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "os/unique_fd.h"

namespace os {

class ProgramFile;

// The most of a program's output passed on to the reader's standard output, and the line
// that follows it when the program wrote more.
inline constexpr uint64_t kMostProgramOutputBytes = uint64_t{1} << 20;
inline constexpr char kProgramOutputDropped[] = "\n[the rest of the program's output is dropped]\n";

// Asked about every 10 ms while the program runs; true ends the program's process group:
// SIGTERM, then SIGKILL when it has not ended 2 s later.
using StopRequested = std::function<bool()>;

class ProgramRunner {
 public:
  ProgramRunner() = default;
  // Ends what programs left running (see above).
  ~ProgramRunner();
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  // Whether bubblewrap is installed and can set up its sandbox here (asked once, by
  // starting it on /bin/true).
  bool sandbox_available();

  // Runs the program, fenced when `fenced` (and the sandbox is available; else it does not
  // run), and waits for it. Returns its exit status (128 + the signal when a signal ended
  // it), or -1 when it could not be started.
  // `only_files` (real paths inside the folder), when given, are all the fence shows of the
  // issue's folder; otherwise it shows the whole folder.
  int run(const ProgramFile& program, bool fenced, const StopRequested& stop = {},
          const std::vector<std::string>& only_files = {});

  // Ends what every program left running: SIGTERM, then SIGKILL to what is left 2 s
  // later; waits until they are gone.
  void end_leftovers();

 private:
  // A program's keeper (see above) and the reader's end of its life pipe.
  struct Keeper {
    pid_t pid = 0;
    UniqueFd life;
  };
  void end_keeper(Keeper& keeper);

  std::vector<Keeper> keepers_;
  int sandbox_ = -1;  // -1 not asked yet, 0 no, 1 yes
};

// The bubblewrap command line that runs `program` fenced: the sandbox, then the copy of
// the program at its place inside it (the descriptor `data_fd` holds its bytes); of the
// folder, only `only_files` when there are any.
std::vector<std::string> sandbox_command(const std::string& bwrap, const std::string& folder,
                                         const std::string& program_name, int data_fd,
                                         const std::vector<std::string>& only_files = {});

// Where bubblewrap is, among the system's folders (never found through PATH); empty when it
// is not installed.
std::string find_bubblewrap();

}  // namespace os
