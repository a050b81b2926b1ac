#include "platform/dos/dos.h"

#include "codepage/codepage.h"
#include "platform/host.h"

namespace platform {

Dos::Dos(Host& host, DosMemoryLayout layout, std::filesystem::path current_directory)
    : host_(host),
      memory_(layout),
      files_(std::move(current_directory), [&host] { return host.now_us(); }) {}

void Dos::print_char(uint8_t c) {
  const char ch = static_cast<char>(c);
  host_.text_write(codepage::dos_text_to_utf8(std::string_view(&ch, 1)));
}

void Dos::print_string(std::string_view dollar_terminated) {
  const size_t end = dollar_terminated.find('$');
  host_.text_write(codepage::dos_text_to_utf8(dollar_terminated.substr(0, end)));
}

Dos::PreparedExec Dos::prepare_exec(std::string_view dos_path) {
  PreparedExec prepared{std::string(dos_path), std::nullopt, false};
  // Only a program inside the folder runs; any other path is a program that
  // cannot be loaded.
  const auto path = files_.resolve_inside(dos_path);
  if (!path) {
    return prepared;
  }
  std::string reason;
  prepared.program = os::ProgramFile::open(files_.current_directory(), *path, &reason);
  if (!prepared.program) {
    // A file there that is no program of the issue: said, since nothing shows on the screen.
    host_.error_write("vellaxo: the program link's " + codepage::printable_utf8(dos_path) +
                      " is not run: " + reason + "\n");
    return prepared;
  }
  prepared.agreed = host_.confirm_program(*prepared.program, dos_path);
  return prepared;
}

void Dos::ask_before_exec(std::string_view dos_path) {
  prepared_.reset();
  if (dos_path.size() <= kMaxPath && host_.can_run_programs()) {
    prepared_ = prepare_exec(dos_path);
  }
}

uint16_t Dos::exec(std::string_view dos_path) {
  std::optional<PreparedExec> asked = std::move(prepared_);
  prepared_.reset();
  if (dos_path.size() > kMaxPath) {
    return DosFiles::kErrorPathNotFound;
  }
  if (!host_.can_run_programs()) {
    if (!dos_path.empty()) {
      host_.show_program_path(dos_path);
    }
    return DosFiles::kErrorFileNotFound;
  }
  const PreparedExec prepared =
      asked && asked->dos_path == dos_path ? std::move(*asked) : prepare_exec(dos_path);
  if (!prepared.program) {
    return DosFiles::kErrorFileNotFound;
  }
  if (!prepared.agreed) {
    return DosFiles::kErrorAccessDenied;
  }
  last_exec_status_ = host_.run_program(*prepared.program);
  return last_exec_status_ < 0 ? DosFiles::kErrorFileNotFound : 0;
}

void Dos::write_standard_error(std::string_view text) {
  host_.error_write(text);
}

void Dos::terminate(uint8_t status) {
  throw ProcessExit{status};
}

}  // namespace platform
