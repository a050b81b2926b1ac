// vxtool-lbm: `vxtool lbm` as a program of its own, which vxtool runs in its place
// (lbm_helper.cpp): SDL2_image, everything it loads and libimagequant are loaded for this
// verb alone, not at every start of vxtool.

#include "tools/vxtool/verbs.h"

namespace vxtool {

const char* verb_usage(std::string_view /*verb*/) {
  return kLbmUsage;
}

}  // namespace vxtool

int main(int argc, char** argv) {
  return vxtool::verb_lbm(vxtool::Args(argv + 1, argv + argc));
}
