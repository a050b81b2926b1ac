#pragma once
// DOS file handles (INT 21h functions 3Ch-42h, 5Bh, 59h) over the host file system.
// Names are DOS names: bytes, with backslash as the separator, relative to the machine's
// current directory. Each component is found as DOS would find it (dos_names.h): the exact
// name first, else an entry that differs only in case. Handles start at 5, after the five
// standard handles.
//
// The folder's files are untrusted, and the host keeps them from reaching further:
//  - only regular files open; one opened for writing is never reached through a link and
//    has no second name (a hard link);
//  - a file created new (5Bh) is written unnamed and appears under its name, whole, when
//    it is closed, and only if no entry of that name appeared meanwhile; if a write
//    failed it never appears, and the close reports the failure;
//  - reads are served from a read-ahead buffer, so that a program reading one byte per
//    call costs no system call per byte. Every call's result is the same as without it: a
//    write through any handle drops what every handle read ahead of that file;
//  - the host file of the last file opened for reading by a plain name stays open after
//    its close, and the next open of that name takes it again when the name still leads to
//    the same file, unchanged in type, owner, permissions and size: the container, opened
//    for every member read, then costs one look-up by name instead of an open, a status
//    call and a close. What a call returns is the same as without it;
//  - a kept file taken again is read whole into memory, once, and kept with it: every read
//    and seek of that file is then served from the copy, with no system call. Only a file
//    of at most DosFileCopies::max_bytes is copied, the service holds one copy at most (a
//    caller of read_in_place may keep the one before alive until it lets go), and only a
//    file seen unchanged for DosFileCopies::settled_us on the service's clock: its last
//    change then lies that far back, so that any later change shows in its status change
//    time even on a file system whose clock ticks coarsely (FAT's two seconds). A service
//    without a clock copies nothing. The copy is checked against the file after it is
//    read, dropped with the kept file when the name no longer leads to the same unchanged
//    file, and dropped at every write to the file through any handle, as every handle's
//    bytes read ahead of it are. A change made by another process while a handle of the
//    file is open shows at its next open, as it does for bytes already read ahead.

#include <sys/stat.h>
#include <cstddef>
#include <cstdint>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/new_file.h"

namespace platform {

class RealMemory;

enum class DosAccess : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// Hooks for fault-injection tests: a full disk, a failing read.
struct DosFileFaults {
  bool writes_fail = false;  // every write reports "write fault" and writes nothing
  bool reads_fail = false;   // every read reports "read fault"
  // A new file is written under a temporary name beside its own, as on a file system
  // without unnamed files, instead of unnamed.
  bool no_unnamed_files = false;
};

// Which kept files are read whole into memory (see above); tests shrink the cap.
struct DosFileCopies {
  size_t max_bytes = size_t{16} << 20;  // a larger file is read as it is asked for
  uint64_t settled_us = 3'000'000;      // a file seen unchanged for less is not copied
};

class DosFiles {
 public:
  static constexpr uint16_t kErrorFileNotFound = 2;
  static constexpr uint16_t kErrorPathNotFound = 3;
  static constexpr uint16_t kErrorTooManyOpen = 4;
  static constexpr uint16_t kErrorAccessDenied = 5;
  static constexpr uint16_t kErrorBadHandle = 6;
  static constexpr uint16_t kErrorWriteFault = 29;
  static constexpr uint16_t kErrorReadFault = 30;
  static constexpr uint16_t kErrorFileExists = 80;
  static constexpr int kMaxHandles = 20;

  // Microseconds on a monotonic clock: the host's.
  using Clock = std::function<uint64_t()>;

  // Without a clock, no file is copied (see above).
  explicit DosFiles(std::filesystem::path current_directory, Clock clock = {});
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  struct Result {
    uint16_t value = 0;  // handle, or bytes moved
    uint16_t error = 0;  // 0 = ok
    bool ok() const { return error == 0; }
  };

  Result open(std::string_view dos_name, DosAccess access);  // 3Dh
  // 5Bh; 80 when an entry of that name exists (a link too, even one pointing nowhere). The
  // file appears at close(), see above.
  Result create_new(std::string_view dos_name, uint8_t attributes);
  // 3Eh. For a file created new: 29 (write fault) when a write to it failed or it could not
  // be made to appear; it then does not exist.
  uint16_t close(uint16_t handle);
  // Closes a handle without letting a file created new appear (no DOS function: the host's
  // way to abandon a file half made).
  void discard(uint16_t handle);
  Result read(uint16_t handle, uint8_t* dst, uint16_t count);  // 3Fh into program storage
  // A read of `count` bytes, all served from the file's copy, handed out where they lie
  // instead of copied: for a caller that only looks at them. `owner` keeps them alive. The
  // call is the read() that would deliver them; when read() would go otherwise (no copy,
  // fewer bytes left, a fault), nothing happens and nothing is returned.
  struct InPlace {
    std::shared_ptr<const uint8_t[]> owner;
    const uint8_t* bytes = nullptr;
  };
  std::optional<InPlace> read_in_place(uint16_t handle, uint16_t count);
  Result read(uint16_t handle, RealMemory& memory, uint16_t segment, uint16_t offset,
              uint16_t count);                                        // 3Fh into a memory block
  Result write(uint16_t handle, const uint8_t* src, uint16_t count);  // 40h
  // 42h. Method 0 from the start, 1 from the current position, 2 from the end. Returns the
  // new position; a position before the start is an error and moves nothing.
  struct SeekResult {
    uint32_t position = 0;
    uint16_t error = 0;
  };
  SeekResult seek(uint16_t handle, int32_t distance, uint8_t method);
  uint16_t remove(std::string_view dos_name);  // 41h

  // 59h: the code of the last failed call.
  uint16_t extended_error() const { return last_error_; }

  // The host path a DOS name resolves to (the existing entry where one matches), or
  // nothing when a directory on the way does not exist.
  std::optional<std::filesystem::path> resolve(std::string_view dos_name) const;
  // The real path of the existing regular file a DOS name names inside the current
  // directory, or nothing: for an absolute name, a drive letter, a ".." that leaves the
  // directory, or a link whose target lies outside it.
  std::optional<std::filesystem::path> resolve_inside(std::string_view dos_name) const;
  // Whether a DOS name stays inside the current directory by its spelling alone: relative,
  // without a drive, no ".." that climbs above where it started ("SUB\..\P.EXE" does).
  // The first test of resolve_inside, and of what `vxtool check` says of a program link.
  static bool stays_inside(std::string_view dos_name);

  // From now on the DOS name `dos_name` of the current directory (matched ignoring case)
  // stands for the host file `host_path`, wherever that is: how the host keeps a file of
  // an issue on read-only media elsewhere.
  void redirect(std::string dos_name, std::filesystem::path host_path);

  const std::filesystem::path& current_directory() const { return cwd_; }
  DosFileFaults& faults() { return faults_; }
  DosFileCopies& copies() { return copies_; }
  size_t open_handle_count() const;
  // The bytes of the file copy held, kept or in use by a handle (0 or one file's size).
  size_t copied_bytes() const;

 private:
  // What tells a host file from another and what decides who may open it: a file that
  // keeps these since it was opened would open again to the same file, for the same reader.
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    timespec changed{};  // the status change time: any change of the above, or a write
    off_t size = 0;      // a write within one tick of that time may leave the time as it was
    static Identity of(const struct stat& st);
    bool operator==(const Identity& other) const;
  };
  // A host file's bytes, read whole.
  struct Copy {
    std::shared_ptr<uint8_t[]> bytes;  // null: no copy; shared with read_in_place's callers
    size_t size = 0;
  };
  // A host file opened for reading by a plain name, whose handle was closed.
  struct KeptFile {
    int fd = -1;
    std::string path;
    Identity identity;
    uint64_t seen_us = 0;  // when the identity was first seen, on the clock
    Copy copy;
  };

  struct OpenFile {
    int fd = -1;  // -1: the handle is free
    // Read ahead: ahead[ahead_pos, ahead_end) are the file's next bytes; host_pos stands
    // behind the last of them. The buffer is made at the first small
    // read, unset: only the bytes up to ahead_end are ever looked at.
    std::unique_ptr<uint8_t[]> ahead;
    size_t ahead_pos = 0;
    size_t ahead_end = 0;
    size_t next_fill = 0;  // bytes the next fill asks for: grows while the reads go on
    // The file's position behind the bytes read ahead. Reads and writes give it to the host
    // (pread, pwrite), so that a seek costs no system call; only a seek from the end asks.
    int64_t host_pos = 0;
    os::NewFile created;  // for a file created new: it appears at close
    bool write_failed = false;
    // For a file opened for reading by a plain name: its host path, so that it may be kept
    // at its close.
    std::string kept_path;
    Identity identity;     // of every file opened (a file created new has none)
    uint64_t seen_us = 0;  // when the identity was first seen, on the clock
    // The whole file, when reads are served from memory: host_pos is then where the
    // caller stands, and nothing is read ahead.
    Copy copy;
  };

  OpenFile* slot(uint16_t handle);
  bool redirected(std::string_view dos_name) const;  // a name redirect() gave a host file
  int first_free_slot() const;                       // -1 when every handle is in use
  Result fail(uint16_t error);
  Result install(int fd);
  // The kept host file, no longer kept, when `path` still leads to it; else one of fd -1
  // (a kept file that the name no longer leads to is closed).
  KeptFile take_kept(const std::string& path);
  // Keeps the host file of a handle being closed, closing the one kept before.
  void keep(OpenFile& file);
  // Reads a kept file taken again whole into its copy, when it is small and settled; on
  // any trouble the file stays without one, read from the host as before.
  void copy_whole(OpenFile& file) const;
  // Drops the copy and every handle's bytes read ahead of the host file `written` (device
  // and inode): after a write through any handle, the file is what every handle reads.
  void drop_held_bytes(const Identity& written);
  // Moves the file's position back to where the caller stands and forgets the bytes read
  // ahead.
  void drop_read_ahead(OpenFile& file);
  // Forgets the bytes read ahead, the host file's position standing where the caller does.
  static void forget_read_ahead(OpenFile& file);
  // Makes a file created new appear under its name; returns 0 or the DOS error.
  uint16_t make_appear(OpenFile& file);
  // Closes the host file; a file created new that has not appeared is removed.
  static void release(OpenFile& file);

  std::filesystem::path cwd_;
  std::string cwd_prefix_;  // the host path of a plain name is this and the name
  Clock clock_;
  std::vector<std::pair<std::string, std::filesystem::path>> redirects_;
  std::vector<OpenFile> files_;  // index = handle - 5
  KeptFile kept_;
  uint16_t last_error_ = 0;
  DosFileFaults faults_;
  DosFileCopies copies_;
};

}  // namespace platform
