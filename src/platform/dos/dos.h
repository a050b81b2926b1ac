#pragma once
// DOS (INT 21h) as the program calls it: memory blocks, file handles, text output,
// program launch and termination. Memory and files have objects of their own
// (dos_memory.h, dos_files.h); this class joins them with the services that need the host.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/program_file.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"

namespace platform {

class Host;

// Thrown by `Dos::terminate` (function 4Ch). `main` catches it and returns `status`;
// tests catch it to run whole endings in-process.
struct ProcessExit {
  int status = 0;
};

class Dos {
 public:
  Dos(Host& host, DosMemoryLayout layout, std::filesystem::path current_directory);

  DosMemory& memory() { return memory_; }
  DosFiles& files() { return files_; }

  uint16_t get_psp() const { return memory_.psp(); }  // function 62h

  // Function 02h: one character at the cursor.
  void print_char(uint8_t c);
  // Function 09h: the bytes up to (not including) the first "$"; a string without one is
  // printed whole.
  void print_string(std::string_view dollar_terminated);

  // The longest path DOS takes: 128 bytes with the terminating NUL.
  static constexpr size_t kMaxPath = 127;

  // Not a DOS service: the host's consent, asked before function 4Bh. Opens and checks the
  // program the path names and asks the host whether it may run; the next exec() of the
  // same path runs that very file, or nothing when the answer was no. The reader asks
  // before it leaves its screen, so that the question stands over the page.
  void ask_before_exec(std::string_view dos_path);

  // Function 4Bh, AL = 0: runs the program named by the DOS path with an empty command
  // line and the program's environment, and waits for it. Returns 0, or the DOS error
  // (2: no such program; 3: a path longer than kMaxPath, which runs nothing; 5: the user
  // said no). Only a program inside the current directory runs, and only one that passes
  // os::ProgramFile's checks (a regular file with one name, reached without a link
  // out of the folder, a native program or a script of a system interpreter): anything else
  // is no such program. Asks the host first unless ask_before_exec() did.
  uint16_t exec(std::string_view dos_path);
  int last_exec_status() const { return last_exec_status_; }

  // Function 40h on handle 2, standard error: the text goes to the host's standard error as
  // it stands (the reader's own words there are ASCII).
  void write_standard_error(std::string_view text);

  // Function 4Ch: ends the process. Never returns.
  [[noreturn]] void terminate(uint8_t status);

 private:
  // A program opened and asked about, waiting for its exec().
  struct PreparedExec {
    std::string dos_path;
    std::optional<os::ProgramFile> program;  // nothing: no program there
    bool agreed = false;
  };
  PreparedExec prepare_exec(std::string_view dos_path);

  Host& host_;
  DosMemory memory_;
  DosFiles files_;
  std::optional<PreparedExec> prepared_;
  int last_exec_status_ = 0;
};

}  // namespace platform
