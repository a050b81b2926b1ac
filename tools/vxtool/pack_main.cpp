// vxpack: vxtool's article and pack verbs alone, which is all the demo issue's build needs
// of vxtool; it builds from the container writer and the article markup only.

#include "tools/vxtool/verb_docs.h"
#include "tools/vxtool/verbs.h"

namespace {

constexpr vxtool::VerbRun kVerbs[] = {
    {"article", vxtool::verb_article},
    {"pack", vxtool::verb_pack},
};

constexpr char kHeader[] =
    "vxpack: vxtool's verbs that build an issue's articles and its container.\n"
    "Status: 0 success, 1 failure, 2 usage error. `vxpack VERB --help` says more.\n\n";

}  // namespace

int main(int argc, char** argv) {
  return vxtool::run_command_line(argc, argv, kVerbs, kHeader, "vxpack", VX_VERSION);
}
