#include <cstdio>

#include "verbs.h"

namespace vxtool {

int verb_page(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

int verb_fonts(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

}  // namespace vxtool
