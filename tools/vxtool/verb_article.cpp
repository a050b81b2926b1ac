#include <cstdio>
#include <fstream>
#include <iterator>

#include "article_markup.h"
#include "member_file.h"
#include "output_file.h"
#include "verbs.h"

namespace vxtool {

// article IN.txt -o OUT: markup to the article byte format.
int verb_article(const Args& args) {
  if (args.size() != 3 || args[1] != "-o") {
    std::fprintf(stderr, "usage: vxtool article IN.txt -o OUT\n");
    return 2;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vxtool: cannot open %s\n", args[0].c_str());
    return 1;
  }
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<uint8_t> bytes;
  try {
    bytes = markup_to_article(text, args[0]);
  } catch (const MarkupError& e) {
    std::fprintf(stderr, "vxtool: %s\n", e.what());
    return 1;
  }
  std::string error;
  if (!write_output_file(args[2], bytes, &error)) {
    std::fprintf(stderr, "vxtool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// text CONTAINER NAME: an article member back to markup, on standard output.
int verb_text(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: vxtool text CONTAINER NAME\n");
    return 2;
  }
  std::string error;
  const auto bytes = read_member(args[0], args[1], &error);
  if (!bytes) {
    std::fprintf(stderr, "vxtool: %s\n", error.c_str());
    return 1;
  }
  const std::string text = article_to_markup(*bytes);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace vxtool
