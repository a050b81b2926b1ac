#include "os/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace os {
namespace {

namespace fs = std::filesystem;

// The kernel reads this much of a file for its "#!" line; so do we.
constexpr size_t kHeadBytes = 256;

constexpr std::array<std::string_view, 9> kInterpreters = {
    "/bin/sh",       "/usr/bin/sh",   "/bin/bash",        "/usr/bin/bash", "/bin/dash",
    "/usr/bin/dash", "/usr/bin/perl", "/usr/bin/python3", "/bin/perl",
};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool is_standard_interpreter(const std::string& path) {
  for (const std::string_view known : kInterpreters) {
    if (path == known) {
      return true;
    }
  }
  return false;
}

std::optional<ProgramFile> ProgramFile::open(const fs::path& folder, const fs::path& path,
                                             std::string* reason) {
  const auto refuse = [&](const std::string& why) {
    *reason = why;
    return std::nullopt;
  };
  // Where it really is: inside the folder, or no program of the issue.
  std::error_code ec;
  const fs::path real_folder = fs::canonical(folder, ec);
  if (ec) {
    return refuse("the folder " + folder.string() + ": " + ec.message());
  }
  const fs::path real = fs::canonical(path, ec);
  if (ec) {
    return refuse(ec.message());
  }
  const fs::path relative = real.lexically_relative(real_folder);
  if (relative.empty() || relative.begin()->string() == ".." || relative == ".") {
    return refuse("it lies outside the issue's folder");
  }
  // Opened along that path one name at a time, following no link: a link swapped in since
  // the look above fails the open instead of leading out.
  UniqueFd dir{::open(real_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  if (!dir.valid()) {
    return refuse(std::strerror(errno));
  }
  UniqueFd file;
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    const bool last = std::next(part) == relative.end();
    const int flags = last ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_PATH | O_DIRECTORY;
    const int next = ::openat(dir.get(), part->c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      return refuse(errno == ELOOP || errno == ENOTDIR ? "a link took its place"
                                                       : std::strerror(errno));
    }
    if (last) {
      file.reset(next);
    } else {
      dir.reset(next);
    }
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return refuse("not a regular file");
  }
  if (st.st_nlink != 1) {
    return refuse("the file has more than one name (a hard link)");
  }
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
    return refuse("not executable");
  }
  char head[kHeadBytes] = {};
  const ssize_t got = ::pread(file.get(), head, sizeof head, 0);
  const std::string_view bytes(head, got > 0 ? static_cast<size_t>(got) : 0);
  ProgramFile program;
  if (bytes.substr(0, 4) ==
      "\x7f"
      "ELF") {
    // A native program: started as it is.
  } else if (bytes.substr(0, 2) == "#!") {
    // "#!INTERPRETER [ARGUMENT]": the rest of the line, blanks trimmed, is one argument.
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      return refuse("its \"#!\" line is longer than " + std::to_string(kHeadBytes) + " bytes");
    }
    std::string_view line = bytes.substr(2, end - 2);
    while (!line.empty() && is_blank(line.front())) {
      line.remove_prefix(1);
    }
    while (!line.empty() && (is_blank(line.back()) || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    size_t split = 0;
    while (split < line.size() && !is_blank(line[split])) {
      ++split;
    }
    program.interpreter_ = std::string(line.substr(0, split));
    std::string_view argument = line.substr(split);
    while (!argument.empty() && is_blank(argument.front())) {
      argument.remove_prefix(1);
    }
    program.interpreter_argument_ = std::string(argument);
    if (!is_standard_interpreter(program.interpreter_)) {
      return refuse("its interpreter " + program.interpreter_ +
                    " is no standard system interpreter");
    }
  } else {
    return refuse("neither a native program nor a script");
  }
  program.fd_ = std::move(file);
  program.folder_ = real_folder;
  program.path_ = real;
  return program;
}

}  // namespace os
