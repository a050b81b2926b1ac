#pragma once
// Starts the programs of program links the way DOS function 4Bh does on this host: the file
// itself (program_file.h), from the descriptor it was checked through, with no arguments and
// the reader's environment, without a shell, in the folder, waiting for it to end.
//
// What the program gets, and what it may leave behind:
//  - standard input from /dev/null (the reader's terminal or piped answers are not its to
//    read), standard output and error as the reader's, and no other descriptor;
//  - a session and process group of its own, so that it and everything it starts can be
//    ended together, and no controlling terminal to push keys into;
//  - where Linux allows it, it dies with the reader (PR_SET_PDEATHSIG), and the reader
//    adopts what it leaves behind (PR_SET_CHILD_SUBREAPER);
//  - when the reader ends, every process group a program started that is still there gets
//    SIGTERM, then SIGKILL 2 s later.
// Fenced (where bubblewrap is installed and can make its namespaces here), the program runs
// in a sandbox: the system's folders and the folder read-only, nothing of the
// user's home or other files, a private /tmp, no network, its own process and user
// namespaces; it runs from a copy of the checked bytes.

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace os {

class ProgramFile;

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
  int run(const ProgramFile& program, bool fenced, const StopRequested& stop = {});

  // SIGTERM to every process group a program started that is still there, SIGKILL to what
  // is left 2 s later; waits until they are gone.
  void end_leftovers();

 private:
  std::vector<pid_t> groups_;  // the process group of every program started
  int sandbox_ = -1;           // -1 not asked yet, 0 no, 1 yes
};

// The bubblewrap command line that runs `program` fenced: the sandbox, then the copy of
// the program at its place inside it (the descriptor `data_fd` holds its bytes).
std::vector<std::string> sandbox_command(const std::string& bwrap, const std::string& folder,
                                         const std::string& program_name, int data_fd);

// Where bubblewrap is, among the system's folders (never found through PATH); empty when it
// is not installed.
std::string find_bubblewrap();

}  // namespace os
