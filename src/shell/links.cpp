// Reading link targets out of the article text: every read goes through the real-mode
// image with 16-bit offsets, so a damaged text gives a garbage target, never a read outside.

#include "shell/links.h"

#include <cstring>

#include "article/text_format.h"
#include "platform/dos/dos.h"

namespace shell {

LinkKind link_kind(const platform::RealMemory& memory, uint16_t text, uint16_t offset) {
  const uint8_t code = memory.read8(text, offset);
  if (code == article::kProgramLink) {
    return LinkKind::kProgram;
  }
  if (code == article::kPictureLink) {
    return LinkKind::kPicture;
  }
  return LinkKind::kArticle;
}

ArticleLink read_article_link(const platform::RealMemory& memory, uint16_t text,
                              uint16_t line_start) {
  ArticleLink link{};
  const auto byte_at = [&](uint16_t at) { return memory.read8(text, at); };
  // The title: leading blanks and tabs passed over, then every byte up to the first link
  // code; control bytes in between are left out, trailing spaces kept. A title longer than
  // the record holds is cut to 38 glyphs. The search stays inside the text's segment.
  uint16_t pos = line_start;
  unsigned steps = 0;
  while ((byte_at(pos) == 0x20 || byte_at(pos) == article::kTab) && steps++ < 0x10000) {
    ++pos;
  }
  size_t length = 0;
  uint8_t code = byte_at(pos);
  while (code != article::kTwoColumnLink && code != article::kOneColumnLink && steps++ < 0x10000) {
    if (code >= 0x20 && length < sizeof(link.title) - 1) {
      link.title[length++] = static_cast<char>(code);
    }
    ++pos;
    code = byte_at(pos);
  }
  link.title[length] = '\0';
  link.column_width =
      code == article::kTwoColumnLink ? article::kTwoColumnWidth : article::kOneColumnWidth;
  // The 13 bytes after the code, as they stand; a name with no NUL among them is cut to 12.
  for (uint16_t i = 0; i < sizeof(link.name); ++i) {
    link.name[i] = static_cast<char>(byte_at(static_cast<uint16_t>(pos + 1 + i)));
  }
  link.name[sizeof(link.name) - 1] = '\0';
  return link;
}

void read_picture_name(const platform::RealMemory& memory, uint16_t text, uint16_t code_offset,
                       char (&name)[article::kNameField]) {
  for (uint16_t i = 0; i < sizeof(name); ++i) {
    name[i] = static_cast<char>(memory.read8(text, static_cast<uint16_t>(code_offset + 1 + i)));
  }
}

std::string read_program_path(const platform::RealMemory& memory, uint16_t text,
                              uint16_t code_offset, size_t max_path) {
  std::string path;
  for (uint16_t pos = static_cast<uint16_t>(code_offset + 1); path.size() <= max_path; ++pos) {
    const uint8_t b = memory.read8(text, pos);
    if (b == 0) {
      break;
    }
    path.push_back(static_cast<char>(b));
  }
  return path;
}

PageLink read_line_link(const platform::RealMemory& memory, uint16_t text, uint16_t entry) {
  const auto field = [](const char* bytes, size_t size) {
    return std::string(bytes, strnlen(bytes, size));
  };
  PageLink link;
  link.kind = link_kind(memory, text, entry);
  if (link.kind == LinkKind::kArticle) {
    const ArticleLink a = read_article_link(memory, text, entry);
    link.target = field(a.name, sizeof(a.name));
    link.title = field(a.title, sizeof(a.title));
    link.column_width = a.column_width;
  } else if (link.kind == LinkKind::kPicture) {
    char name[article::kNameField];
    read_picture_name(memory, text, entry, name);
    link.target = field(name, sizeof(name));
  } else {
    link.target = read_program_path(memory, text, entry, platform::Dos::kMaxPath);
  }
  return link;
}

}  // namespace shell
