#include "cli.h"
#include "verbs.h"
namespace vxtool {
int verb_check(const Args&) {
  return 1;
}
int verb_new(const Args&) {
  return 1;
}
}  // namespace vxtool
