#pragma once
// The record of one article: which member it is, its title, its column width, the page on
// screen and where each page starts. The reader keeps two: the current article and the
// previous one, which the back button swaps byte for byte.

#include <cstddef>
#include <cstdint>

#include "article/text_format.h"

namespace shell {

struct ArticleState {
  char name[article::kNameField];    // member name, NUL-terminated (at most 12 characters)
  char title[article::kTitleField];  // title band text, NUL-terminated (at most 38 glyphs)
  uint16_t column_width;             // 38 (two columns) or 80 (one column)
  uint16_t page;                     // twice the 0-based page number
  article::PageTable page_table;     // entry i: text offset of page i; FFFFh after the last
};

static_assert(sizeof(ArticleState) == 184, "the record is 184 bytes");
static_assert(offsetof(ArticleState, title) == 13);
static_assert(offsetof(ArticleState, column_width) == 52);
static_assert(offsetof(ArticleState, page) == 54);
static_assert(offsetof(ArticleState, page_table) == 56);

}  // namespace shell
