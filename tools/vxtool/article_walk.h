#pragma once
// An article laid out page by page by the reader's own layout, in one column width, noting
// what the layout would cut or what a press would not find: for `vxtool check`.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/pieces.h"
#include "tools/rig/issue_walk.h"

namespace vxtool {

struct ArticleLink {
  uint8_t code = 0;    // the link code (article/text_format.h)
  std::string target;  // the member name or path as the reader takes it
  std::string where;   // "page P, line L (offset O)"
  std::vector<std::string> problems;
};

struct ArticleWalk {
  std::vector<ArticleLink> links;     // every link the layout records, in order
  std::vector<std::string> problems;  // "width W, page P, line L, cell X (offset O): ..."
  // Inline pictures the layer cuts: a problem only in a width the article is opened in.
  std::vector<std::string> cut_pictures;
};

// `pictures` are the pieces of "VX.PIC" (their sizes matter); the pages are laid out by
// `issue`'s engine.
ArticleWalk walk_article(rig::IssueWalk& issue, const std::vector<uint8_t>& text, uint16_t width,
                         const std::vector<kit::Piece>& pictures);

}  // namespace vxtool
