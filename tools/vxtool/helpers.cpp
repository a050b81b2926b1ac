// The verbs that run as programs of their own (vxtool-lbm, vxtool-export, vxtool-import,
// vxtool-font), each linked with the libraries of the material it reads: vxtool runs the
// program in its place, found beside vxtool in the build, else where the installed ones lie
// relative to the installed vxtool. vxtool itself then loads none of those libraries.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vxtool/cli.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {
namespace {

// Runs `program` with `args` (after `verb` when `with_verb`: a program of several verbs
// takes the verb first); returns only when it cannot be run.
int run_helper(std::string_view program, std::string_view verb, const Args& args, bool with_verb) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    return failure(verb, "cannot find vxtool's own folder: " + ec.message());
  }
  const std::filesystem::path folder = self.parent_path();
  std::filesystem::path helper = folder / program;
  if (::access(helper.c_str(), X_OK) != 0) {
    helper = (folder / VX_INSTALLED_HELPERS / program).lexically_normal();
  }
  std::string name = helper.string();
  std::vector<std::string> copies;
  if (with_verb) {
    copies.emplace_back(verb);
  }
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.push_back(name.data());
  for (std::string& a : copies) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  std::fflush(stdout);
  ::execv(helper.c_str(), argv.data());
  return failure(verb, "cannot run " + printable(name) + ": " + std::strerror(errno));
}

}  // namespace

int run_lbm_helper(const Args& args) {
  return run_helper("vxtool-lbm", "lbm", args, false);
}
int run_export_helper(const Args& args) {
  return run_helper("vxtool-export", "export", args, true);
}
int run_verify_site_helper(const Args& args) {
  return run_helper("vxtool-export", "verify-site", args, true);
}
int run_import_helper(const Args& args) {
  return run_helper("vxtool-import", "import", args, true);
}
int run_import_mod_helper(const Args& args) {
  return run_helper("vxtool-import", "import-mod", args, true);
}
int run_font_helper(const Args& args) {
  return run_helper("vxtool-font", "font", args, true);
}
int run_fonts_helper(const Args& args) {
  return run_helper("vxtool-font", "fonts", args, true);
}

}  // namespace vxtool
