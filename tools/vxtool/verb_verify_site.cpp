// `vxtool verify-site DIR`: an exported site against its manifest (see tools/export/).

#include <cstdio>

#include "tools/export/site_verify.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {

int verb_verify_site(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {}, {}, &error);
  if (!parsed) {
    return usage_error("verify-site", error);
  }
  if (parsed->positional.size() != 1) {
    return usage_error("verify-site", "give one site folder");
  }
  const vxexport::SiteVerification v = vxexport::verify_site(parsed->positional[0]);
  for (const std::string& problem : v.problems) {
    report("verify-site", printable(problem));
  }
  if (!v.problems.empty()) {
    return kStatusFailure;
  }
  std::printf("ok %zu files, %zu members as the manifest lists them\n", v.files, v.members);
  return 0;
}

}  // namespace vxtool
