#include <cstdio>

#include "verbs.h"

namespace vxtool {

int verb_music(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

}  // namespace vxtool
