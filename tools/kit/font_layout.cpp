#include "tools/kit/font_layout.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "codepage/codepage.h"

namespace kit {

char32_t text_code_point(uint8_t b) {
  return codepage::kCodePage[b];
}

char32_t title_code_point(uint8_t b) {
  switch (b) {
    case 0x85:
      return U'á';
    case 0x8D:
      return U'Í';
    case kPictogramLeft:
    case kPictogramRight:
      return 0;
    default:
      return codepage::kCodePage[b];
  }
}

std::array<uint8_t, 128> pictogram() {
  // A floppy disk: a body with one corner cut, the metal shutter with its window at the top
  // and a label with three lines of writing at the bottom.
  bool px[32][32] = {};
  const auto fill = [&px](int x0, int y0, int x1, int y1, bool on) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        px[y][x] = on;
      }
    }
  };
  fill(1, 1, 30, 30, true);
  for (int k = 0; k < 4; ++k) {
    fill(30 - 3 + k, 1 + k, 30, 1 + k, false);  // the cut corner
  }
  fill(9, 1, 22, 11, false);  // shutter
  fill(10, 2, 21, 10, true);
  fill(16, 3, 19, 9, false);   // its window
  fill(6, 16, 25, 28, false);  // label
  for (int y : {19, 22, 25}) {
    fill(8, y, 23, y, true);
  }
  std::array<uint8_t, 128> out{};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (px[y][x]) {
        out[static_cast<size_t>(y * 4 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return out;
}

namespace {

bool hungarian_letter(char32_t cp) {
  return std::u32string_view(U"áéíóöőúüűÁÉÍÓÖŐÚÜŰ").find(cp) != std::u32string_view::npos;
}

// "U+0151 'ő' (byte 93h)": the character in UTF-8 as well, for the maker to recognise.
std::string describe(char32_t cp, uint8_t b) {
  std::string utf8;
  if (cp < 0x80) {
    utf8 += static_cast<char>(cp);
  } else {
    utf8 += static_cast<char>(0xC0 | cp >> 6);
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  }
  char text[64];
  std::snprintf(text, sizeof text, "U+%04X '%s' (byte %02Xh)", static_cast<unsigned>(cp),
                utf8.c_str(), b);
  return text;
}

// The glyph for byte b: one placed there by position, else the one for its code point.
const std::vector<uint8_t>* glyph_at(const BitmapFont& font, uint8_t b, char32_t cp) {
  if (const auto* g = font.glyph_for(kPositionCodeBase + b)) {
    return g;
  }
  return cp != 0 ? font.glyph_for(cp) : nullptr;
}

}  // namespace

bool needed_in_text(uint8_t b) {
  const char32_t cp = text_code_point(b);
  return (cp >= 0x20 && cp < 0x7F) || hungarian_letter(cp);
}

bool needed_in_title(uint8_t b) {
  const char32_t cp = title_code_point(b);
  return (cp >= 0x20 && cp < 0x7F) || hungarian_letter(cp);
}

namespace {

// The bytes of glyph `b` of one font of a "VX.CHR" (empty for a short member).
std::vector<uint8_t> cell_of(const std::vector<uint8_t>& member, bool title, uint8_t b) {
  const size_t size = title ? article::kTitleGlyphBytes : article::kTextGlyphBytes;
  const size_t at = (title ? kTextFontBytes : 0) + size * b;
  if (at + size > member.size()) {
    return {};
  }
  return {member.begin() + static_cast<ptrdiff_t>(at),
          member.begin() + static_cast<ptrdiff_t>(at + size)};
}

}  // namespace

std::vector<std::vector<char32_t>> same_glyphs(const std::vector<uint8_t>& member, bool title) {
  // Keyed by the glyph's bytes as a string: GCC 12 at -O3 warns falsely (stringop-overread)
  // on the comparison of byte vectors that a map of them makes.
  std::map<std::string, std::vector<char32_t>> by_glyph;
  std::vector<const std::vector<char32_t>*> order;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    if (!(title ? needed_in_title(byte) : needed_in_text(byte))) {
      continue;
    }
    std::vector<uint8_t> cell = cell_of(member, title, byte);
    if (std::all_of(cell.begin(), cell.end(), [](uint8_t v) { return v == 0; })) {
      continue;
    }
    const char32_t cp = title ? title_code_point(byte) : text_code_point(byte);
    std::vector<char32_t>& group = by_glyph[std::string(cell.begin(), cell.end())];
    if (group.empty()) {
      order.push_back(&group);
    }
    if (std::find(group.begin(), group.end(), cp) == group.end()) {
      group.push_back(cp);
    }
  }
  std::vector<std::vector<char32_t>> groups;
  for (const std::vector<char32_t>* group : order) {
    if (group->size() > 1) {
      groups.push_back(*group);
      std::sort(groups.back().begin(), groups.back().end());  // the plain letter first
    }
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

int ink_height(const std::vector<uint8_t>& member, bool title, uint8_t b) {
  const std::vector<uint8_t> cell = cell_of(member, title, b);
  const size_t row_bytes = title ? 2 : 1;
  int first = -1;
  int last = -1;
  for (size_t r = 0; r * row_bytes < cell.size(); ++r) {
    const bool ink = std::any_of(cell.begin() + static_cast<ptrdiff_t>(r * row_bytes),
                                 cell.begin() + static_cast<ptrdiff_t>((r + 1) * row_bytes),
                                 [](uint8_t v) { return v != 0; });
    if (ink) {
      first = first < 0 ? static_cast<int>(r) : first;
      last = static_cast<int>(r);
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

std::optional<std::vector<uint8_t>> build_font_file(const BitmapFont& text, const BitmapFont& title,
                                                    std::string* error,
                                                    const std::string& text_name,
                                                    const std::string& title_name) {
  if (text.width != 8 || text.height != 16) {
    *error = text_name + ": the text font must be 8 x 16 pixels, not " +
             std::to_string(text.width) + " x " + std::to_string(text.height);
    return std::nullopt;
  }
  if (title.width != 16 || title.height != 32) {
    *error = title_name + ": the title font must be 16 x 32 pixels, not " +
             std::to_string(title.width) + " x " + std::to_string(title.height);
    return std::nullopt;
  }
  std::vector<uint8_t> out(kFontFileBytes, 0);
  std::string missing;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    if (const auto* g = glyph_at(text, byte, text_code_point(byte))) {
      std::copy(g->begin(), g->end(), out.begin() + article::kTextGlyphBytes * b);
    } else if (needed_in_text(byte)) {
      missing += text_name + " lacks " + describe(text_code_point(byte), byte) + "\n";
    }
    if (const auto* g = glyph_at(title, byte, title_code_point(byte))) {
      std::copy(g->begin(), g->end(),
                out.begin() + article::kTitleFontOffset + article::kTitleGlyphBytes * b);
    } else if (needed_in_title(byte)) {
      missing += title_name + " lacks " + describe(title_code_point(byte), byte) + "\n";
    }
  }
  if (!missing.empty()) {
    missing.pop_back();
    *error = "needed characters are missing:\n" + missing;
    return std::nullopt;
  }
  const std::array<uint8_t, 128> icon = pictogram();
  for (int half = 0; half < 2; ++half) {
    const size_t glyph = half == 0 ? kPictogramLeft : kPictogramRight;
    if (title.glyph_for(kPositionCodeBase + static_cast<char32_t>(glyph))) {
      continue;
    }
    for (int y = 0; y < 32; ++y) {
      for (int k = 0; k < 2; ++k) {
        out[article::kTitleFontOffset + article::kTitleGlyphBytes * glyph +
            static_cast<size_t>(2 * y + k)] = icon[static_cast<size_t>(y * 4 + half * 2 + k)];
      }
    }
  }
  return out;
}

SplitFonts split_font_member(const std::vector<uint8_t>& member) {
  SplitFonts s;
  s.text = {8, 16, 1, {}, {}};
  s.title = {16, 32, 2, {}, {}};
  const auto slice = [&member](size_t at, size_t size) {
    std::vector<uint8_t> g(size, 0);
    for (size_t i = 0; i < size && at + i < member.size(); ++i) {
      g[i] = member[at + i];
    }
    return g;
  };
  std::set<char32_t> text_seen;
  std::set<char32_t> title_seen;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    s.text.glyphs.push_back(
        slice(article::kTextGlyphBytes * static_cast<size_t>(b), article::kTextGlyphBytes));
    s.title.glyphs.push_back(
        slice(article::kTitleFontOffset + article::kTitleGlyphBytes * static_cast<size_t>(b),
              article::kTitleGlyphBytes));
    // A code point the layout gives this byte first; anything else by position.
    const char32_t t = text_code_point(byte);
    s.text_code_points.push_back(t != 0 && text_seen.insert(t).second ? t
                                                                      : kPositionCodeBase + byte);
    const char32_t h = title_code_point(byte);
    s.title_code_points.push_back(h != 0 && title_seen.insert(h).second ? h
                                                                        : kPositionCodeBase + byte);
  }
  return s;
}

}  // namespace kit
