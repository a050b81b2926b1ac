#include <cstdio>

#include "tools/files/container_file.h"
#include "tools/files/output_file.h"
#include "tools/vxtool/article_markup.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {

// article IN.txt -o OUT: markup to the article byte format.
int verb_article(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o"}, {}, &error);
  if (!parsed || parsed->positional.size() != 1 || !parsed->has("-o")) {
    return usage_error("article", parsed ? "give one markup file and -o OUT" : error);
  }
  const std::string& in = parsed->positional[0];
  const auto source = toolfiles::read_input_file(in, &error);
  if (!source) {
    return failure("article", error);
  }
  const std::string text(source->begin(), source->end());
  std::vector<uint8_t> bytes;
  try {
    bytes = markup_to_article(text, in);
  } catch (const MarkupError& e) {
    return failure("", e.what());
  }
  if (!toolfiles::write_output_file(parsed->value("-o"), bytes, &error)) {
    return failure("article", error);
  }
  return 0;
}

// text CONTAINER NAME: an article member back to markup, on standard output.
int verb_text(const Args& args) {
  if (args.size() != 2) {
    return usage_error("text", "give a container and an article's member name");
  }
  std::string error;
  const auto bytes = toolfiles::read_member(args[0], args[1], &error);
  if (!bytes) {
    return failure("", error);
  }
  const std::string text = article_to_markup(*bytes);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace vxtool
