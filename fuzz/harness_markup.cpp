#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "tools/vxtool/article_markup.h"

namespace vxfuzz {
namespace {

// Article bytes to markup and back must give the same bytes.
void round_trip(std::span<const uint8_t> bytes) {
  const std::string markup = vxtool::article_to_markup(bytes);
  std::vector<uint8_t> again;
  try {
    again = vxtool::markup_to_article(markup, "round-trip");
  } catch (const vxtool::MarkupError&) {
    require(false, "markup written from article bytes does not convert back");
  }
  require(std::equal(bytes.begin(), bytes.end(), again.begin(), again.end()),
          "article bytes to markup and back changed the bytes");
}

}  // namespace

void markup_one_input(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  try {
    const std::vector<uint8_t> article = vxtool::markup_to_article(
        std::string_view(reinterpret_cast<const char*>(data), size), "input");
    round_trip(article);
  } catch (const vxtool::MarkupError&) {
  }
  round_trip(input);
}

}  // namespace vxfuzz
