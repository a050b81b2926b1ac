#pragma once
// What a link line of the article text leads to, read from the text the way the main loop
// follows it: the byte at the LinkTable's offset tells the kind; an article link takes its
// title from the line and its member name from behind the link code.

#include <cstdint>
#include <string>

#include "article/text_format.h"
#include "platform/real_memory.h"

namespace shell {

enum class LinkKind : uint8_t { kArticle, kPicture, kProgram };

// The kind of the link whose LinkTable entry is `offset`.
LinkKind link_kind(const platform::RealMemory& memory, uint16_t text, uint16_t offset);

struct ArticleLink {
  char name[article::kNameField];    // NUL-terminated; a name without its NUL is cut to 12
  char title[article::kTitleField];  // NUL-terminated, at most 38 glyphs
  uint16_t column_width;
};

// The article link whose line starts at `line_start` in the text block `text`.
ArticleLink read_article_link(const platform::RealMemory& memory, uint16_t text,
                              uint16_t line_start);

// The 13 bytes behind a picture link's code, as they stand (the name ends at a NUL).
void read_picture_name(const platform::RealMemory& memory, uint16_t text, uint16_t code_offset,
                       char (&name)[article::kNameField]);

// Where a line's link leads, as the main loop follows it. Names, titles and paths are the
// text's bytes (code page), without their NUL.
struct PageLink {
  LinkKind kind = LinkKind::kArticle;
  std::string target;  // the member name (cut to 12 bytes), or the program's path
  std::string title;   // article links: the title the opened article shows
  uint16_t column_width = article::kTwoColumnWidth;  // article links: 38 or 80
  uint16_t code_offset = 0;                          // where the line's link code stands
};

// The link a line's LinkTable entry `entry` (not 0) leads to, read as the main loop reads it;
// `code_offset` is left for the caller, who saw the code.
PageLink read_line_link(const platform::RealMemory& memory, uint16_t text, uint16_t entry);

// The NUL-terminated path behind a program link's code, used as it stands. One byte more
// than `max_path` is read, so that a path too long is refused whole instead of being cut
// down to a shorter name that may exist.
std::string read_program_path(const platform::RealMemory& memory, uint16_t text,
                              uint16_t code_offset, size_t max_path);

}  // namespace shell
