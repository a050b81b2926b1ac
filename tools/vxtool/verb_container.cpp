#include <cstdio>

#include "verbs.h"

namespace vxtool {

int verb_list(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

int verb_extract(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

int verb_extract_all(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

int verb_pack(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

int verb_verify(const Args&) {
  std::fprintf(stderr, "vxtool: this verb is not built yet\n");
  return 1;
}

}  // namespace vxtool
