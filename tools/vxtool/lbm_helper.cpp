// `vxtool lbm` runs vxtool-lbm (lbm_main.cpp) in vxtool's place: beside vxtool in the build,
// else where the installed one lies relative to the installed vxtool.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/vxtool/cli.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {

int run_lbm_helper(const Args& args) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    return failure("lbm", "cannot find vxtool's own folder: " + ec.message());
  }
  const std::filesystem::path folder = self.parent_path();
  std::filesystem::path helper = folder / "vxtool-lbm";
  if (::access(helper.c_str(), X_OK) != 0) {
    helper = (folder / VX_INSTALLED_LBM_HELPER).lexically_normal();
  }
  std::vector<char*> argv;
  std::string name = helper.string();
  argv.push_back(name.data());
  std::vector<std::string> copies(args);
  for (std::string& a : copies) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  std::fflush(stdout);
  ::execv(helper.c_str(), argv.data());
  return failure("lbm", "cannot run " + printable(name) + ": " + std::strerror(errno));
}

}  // namespace vxtool
