#pragma once
// Output files of the tools (vxtool, the exporter), written in pieces through os::NewFile. Each is
// written unnamed in its target's folder (or, where the file system has no unnamed files, under a
// temporary name there), given a hidden temporary name only when complete (finish_hidden), and
// renamed onto the target (put_in_place): a failure (a full disk, an unwritable folder) or an
// interruption (Ctrl+C, kill) leaves nothing behind and never a half-written file. Nothing
// follows a symbolic link: the file is new, and the rename replaces a link standing at the
// target's name instead of writing through it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "os/new_file.h"

namespace toolfiles {

// Writes a file in pieces: open(), write() as often as needed, commit(). Destroying it
// before a successful commit() removes the temporary file.
class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the file. False with `error` set when it cannot be created.
  bool open(std::string* error);
  // Appends bytes. A failure is remembered and reported by commit().
  void write(const void* data, size_t size);
  void write(std::span<const uint8_t> bytes) { write(bytes.data(), bytes.size()); }
  // Flushes and closes the file under its hidden name, ready for commit(): files that are to
  // appear together are all prepared first, so that one that does not fit keeps every one
  // from appearing. False with `error` set on any failure; the file is then gone.
  bool prepare(std::string* error);
  // Prepares (if not yet done) and renames onto the target. False with `error` set on any failure
  // of this or an earlier write; the temporary file is then gone and the target untouched.
  bool commit(std::string* error);

 private:
  void discard();

  std::filesystem::path target_;
  os::NewFile file_;     // waiting() between prepare() and commit()
  int write_errno_ = 0;  // the first failed write's errno, 0 while all went well
};

// The whole file at once (os::replace_file). False with `error` set ("cannot write
// PATH: reason") on failure.
bool write_output_file(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                       std::string* error);

// 0xRRGGBB pixels as an 8-bit RGB PNG file, written the same way.
bool write_output_png(const std::filesystem::path& target, int width, int height,
                      const uint32_t* pixels, std::string* error);

}  // namespace toolfiles
