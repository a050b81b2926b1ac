#include "cli.h"
#include "verbs.h"

namespace vxtool {

int verb_new(const Args& args) {
  if (args.size() != 1) {
    return usage_error("new", "give one folder");
  }
  return 1;
}

}  // namespace vxtool
