// vxtool: lists, builds, checks and exports issue containers.

#include <cstdio>
#include <cstring>
#include <string>

#include "verbs.h"

namespace {

struct Verb {
  const char* name;
  int (*run)(const vxtool::Args&);
  const char* usage;
};

constexpr Verb kVerbs[] = {
    {"list", vxtool::verb_list, "list CONTAINER"},
    {"extract", vxtool::verb_extract, "extract CONTAINER NAME [-o FILE]"},
    {"extract-all", vxtool::verb_extract_all, "extract-all CONTAINER DIR"},
    {"pack", vxtool::verb_pack, "pack OUT FILE|NAME=FILE..."},
    {"verify", vxtool::verb_verify, "verify CONTAINER"},
    {"article", vxtool::verb_article, "article IN.txt -o OUT"},
    {"text", vxtool::verb_text, "text CONTAINER NAME"},
    {"page", vxtool::verb_page, "page CONTAINER NAME --width 38|80 --page N [-o OUT.png]"},
    {"fonts", vxtool::verb_fonts, "fonts CONTAINER -o OUT.png"},
    {"lbm", vxtool::verb_lbm, "lbm IN.png -o OUT.lbm"},
    {"picture", vxtool::verb_picture, "picture CONTAINER NAME -o OUT.png"},
    {"music", vxtool::verb_music,
     "music CONTAINER [--device D] [--speed V] [--seconds S] [--module FILE.stm] [-o OUT.wav]"},
    {"export", vxtool::verb_export, "export ISSUE -o DIR"},
};

int usage() {
  std::fprintf(stderr, "usage: vxtool VERB ARGS...\n");
  for (const Verb& v : kVerbs) {
    std::fprintf(stderr, "  vxtool %s\n", v.usage);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return usage();
  }
  for (const Verb& v : kVerbs) {
    if (std::strcmp(argv[1], v.name) == 0) {
      vxtool::Args args(argv + 2, argv + argc);
      return v.run(args);
    }
  }
  std::fprintf(stderr, "vxtool: unknown verb '%s'\n", argv[1]);
  return usage();
}
