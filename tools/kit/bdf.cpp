#include "tools/kit/bdf.h"

#include <cstdio>
#include <sstream>

namespace kit {

namespace {

struct Fail {
  std::string message;
};

[[noreturn]] void fail(int line, const std::string& message) {
  throw Fail{"line " + std::to_string(line) + ": " + message};
}

std::vector<long> numbers(std::istringstream& in, size_t count, int line, const char* what) {
  std::vector<long> out(count);
  for (long& v : out) {
    if (!(in >> v)) {
      fail(line, std::string(what) + " needs " + std::to_string(count) + " numbers");
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

BitmapFont parse(const std::string& text) {
  std::istringstream lines(text);
  std::string row;
  int line = 0;
  long cell_w = -1, cell_h = -1, box_x = 0, box_y = 0;
  long ascent = -1, descent = -1;
  BitmapFont font;
  bool in_char = false;
  long encoding = -1;
  std::vector<long> bbx;
  bool started = false;
  while (std::getline(lines, row)) {
    ++line;
    if (!row.empty() && row.back() == '\r') {
      row.pop_back();
    }
    std::istringstream in(row);
    std::string key;
    in >> key;
    if (key == "STARTFONT") {
      started = true;
    } else if (key == "FONTBOUNDINGBOX") {
      const auto v = numbers(in, 4, line, key.c_str());
      cell_w = v[0];
      cell_h = v[1];
      box_x = v[2];
      box_y = v[3];
    } else if (key == "FONT_ASCENT") {
      ascent = numbers(in, 1, line, key.c_str())[0];
    } else if (key == "FONT_DESCENT") {
      descent = numbers(in, 1, line, key.c_str())[0];
    } else if (key == "STARTCHAR") {
      if (cell_w <= 0 || cell_h <= 0 || cell_w > 64 || cell_h > 64) {
        fail(line, "a glyph before a usable FONTBOUNDINGBOX");
      }
      if (font.width == 0) {
        if (ascent < 0 || descent < 0) {
          ascent = cell_h + box_y;
          descent = -box_y;
        }
        font.width = static_cast<int>(cell_w);
        font.height = static_cast<int>(ascent + descent);
        font.row_bytes = (font.width + 7) / 8;
        if (font.height <= 0 || font.height > 64) {
          fail(line, "FONT_ASCENT and FONT_DESCENT give no usable cell height");
        }
      }
      in_char = true;
      encoding = -1;
      bbx.clear();
    } else if (key == "ENCODING" && in_char) {
      encoding = numbers(in, 1, line, key.c_str())[0];
    } else if (key == "BBX" && in_char) {
      bbx = numbers(in, 4, line, key.c_str());
      if (bbx[0] < 0 || bbx[1] < 0 || bbx[0] > 64 || bbx[1] > 64) {
        fail(line, "BBX size out of range");
      }
    } else if (key == "BITMAP" && in_char) {
      if (bbx.empty()) {
        fail(line, "BITMAP without BBX");
      }
      std::vector<uint8_t> glyph(static_cast<size_t>(font.height * font.row_bytes), 0);
      // The glyph's top row stands (bbx y + height) above the baseline, which lies `ascent`
      // rows below the cell's top.
      const long top = ascent - (bbx[3] + bbx[1]);
      const long left = bbx[2] - box_x;
      for (long r = 0; r < bbx[1]; ++r) {
        if (!std::getline(lines, row)) {
          fail(line, "the bitmap ends early");
        }
        ++line;
        for (long c = 0; c < bbx[0]; ++c) {
          const size_t digit = static_cast<size_t>(c / 4);
          const int v = digit < row.size() ? hex_digit(row[digit]) : -1;
          if (v < 0) {
            fail(line,
                 "a bitmap row needs " + std::to_string((bbx[0] + 7) / 8 * 2) + " hex digits");
          }
          if (!(v & (8 >> (c % 4)))) {
            continue;
          }
          const long x = left + c;
          const long y = top + r;
          if (x < 0 || y < 0 || x >= font.width || y >= font.height) {
            char cp[32];
            std::snprintf(cp, sizeof cp, "U+%04lX", encoding < 0 ? 0 : encoding);
            fail(line, std::string("glyph ") + cp + " does not fit the " +
                           std::to_string(font.width) + " x " + std::to_string(font.height) +
                           " cell");
          }
          glyph[static_cast<size_t>(y * font.row_bytes + x / 8)] |=
              static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
      if (encoding >= 0) {
        font.by_code_point.emplace(static_cast<char32_t>(encoding),
                                   static_cast<int>(font.glyphs.size()));
      }
      font.glyphs.push_back(std::move(glyph));
    } else if (key == "ENDCHAR") {
      in_char = false;
    }
  }
  if (!started) {
    fail(1, "not a BDF font (no STARTFONT)");
  }
  if (font.glyphs.empty()) {
    fail(line, "no glyphs");
  }
  return font;
}

}  // namespace

std::optional<BitmapFont> parse_bdf(const std::vector<uint8_t>& data, std::string* error) {
  try {
    return parse(std::string(data.begin(), data.end()));
  } catch (const Fail& f) {
    *error = f.message;
    return std::nullopt;
  }
}

std::string write_bdf(const BitmapFont& font, const std::vector<char32_t>& code_points,
                      const std::string& name) {
  const int descent = font.height / 4;
  const int ascent = font.height - descent;
  std::string out;
  char line[128];
  const auto add = [&out, &line](int n) { out.append(line, static_cast<size_t>(n)); };
  add(std::snprintf(line, sizeof line, "STARTFONT 2.1\nFONT %s\nSIZE %d 75 75\n", name.c_str(),
                    font.height));
  add(std::snprintf(line, sizeof line, "FONTBOUNDINGBOX %d %d 0 %d\n", font.width, font.height,
                    -descent));
  add(std::snprintf(line, sizeof line,
                    "STARTPROPERTIES 2\nFONT_ASCENT %d\nFONT_DESCENT %d\nENDPROPERTIES\n", ascent,
                    descent));
  add(std::snprintf(line, sizeof line, "CHARS %zu\n", font.glyphs.size()));
  for (size_t k = 0; k < font.glyphs.size(); ++k) {
    const auto cp = static_cast<unsigned>(code_points[k]);
    add(std::snprintf(line, sizeof line,
                      "STARTCHAR uni%04X\nENCODING %u\nSWIDTH %d 0\nDWIDTH %d 0\nBBX %d %d 0 %d\n"
                      "BITMAP\n",
                      cp, cp, 1000 * font.width / font.height, font.width, font.width, font.height,
                      -descent));
    for (int r = 0; r < font.height; ++r) {
      for (int b = 0; b < font.row_bytes; ++b) {
        add(std::snprintf(line, sizeof line, "%02X",
                          font.glyphs[k][static_cast<size_t>(r * font.row_bytes + b)]));
      }
      out += '\n';
    }
    out += "ENDCHAR\n";
  }
  out += "ENDFONT\n";
  return out;
}

}  // namespace kit
