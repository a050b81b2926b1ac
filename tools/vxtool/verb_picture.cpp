#include <cstdio>

#include "verbs.h"

namespace vxtool {

int verb_lbm(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

int verb_picture(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

}  // namespace vxtool
