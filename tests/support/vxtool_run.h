#pragma once
// Runs the built vxtool (VX_BIN_DIR) in a folder, capturing its status, standard output
// and standard error: the one way every test runs the tool.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vxtest {

struct VxtoolResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return q + "'";
}

// How the shell starts it: `before` runs first in the same shell (limits: "ulimit -f 40; "),
// `runner` is put in front of the tool ("timeout 60 ").
struct VxtoolShell {
  std::string before;
  std::string runner;
};

inline VxtoolResult run_vxtool(const std::filesystem::path& dir,
                               const std::vector<std::string>& args,
                               const VxtoolShell& shell = {}) {
  // Outside the folder, so that what the tool leaves there is all the folder holds.
  char err_name[] = "/tmp/vxtool-stderr-XXXXXX";
  const int err_fd = mkstemp(err_name);
  if (err_fd >= 0) {
    close(err_fd);
  }
  const std::filesystem::path err_file = err_name;
  std::string cmd = shell.before + "cd " + shell_quote(dir.string()) + " && " + shell.runner +
                    shell_quote((std::filesystem::path(VX_BIN_DIR) / "vxtool").string());
  for (const std::string& a : args) {
    cmd += ' ';  // not `" " + shell_quote(a)`: GCC 12 at -O3 warns (-Wrestrict) on that
    cmd += shell_quote(a);
  }
  cmd += " 2>" + shell_quote(err_file.string());
  VxtoolResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    return r;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
    r.out.append(buf, n);
  }
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(err_file, std::ios::binary);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  std::error_code ec;
  std::filesystem::remove(err_file, ec);
  return r;
}

}  // namespace vxtest
