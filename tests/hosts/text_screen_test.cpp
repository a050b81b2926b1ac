#include "hosts/text/text_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/text/text_renderer.h"
#include "hosts/text/vga_text_font.h"
#include "hosts/text/word_wrap.h"

namespace hosts {
namespace {

std::string row_text(const TextScreen& s, int row) {
  std::string out;
  for (int c = 0; c < TextScreen::kColumns; ++c) {
    out.push_back(static_cast<char>(s.cell(row, c).character));
  }
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out;
}

TEST(TextScreen, PrintsAsDosDoes) {
  TextScreen s;
  s.write("Vellaxo config\r\n\r\nA helyes v\xA0lasz: ");
  EXPECT_EQ(row_text(s, 0), "Vellaxo config");
  EXPECT_EQ(row_text(s, 1), "");
  EXPECT_EQ(row_text(s, 2), "A helyes v\xA0lasz:");
  EXPECT_EQ(s.cursor().row, 2);
  EXPECT_EQ(s.cursor().column, 17);
  s.write("ab\bc\a\tX");  // backspace steps back, the bell shows nothing, a tab to column 24
  EXPECT_EQ(row_text(s, 2), "A helyes v\xA0lasz: ac     X");
  EXPECT_EQ(s.cursor().column, 25);
  s.write("\r\b");  // no step back past the line's start
  EXPECT_EQ(s.cursor().column, 0);
}

TEST(TextScreen, WrapsAndScrolls) {
  TextScreen s;
  s.write(std::string(81, 'x'));
  EXPECT_EQ(row_text(s, 0), std::string(80, 'x'));
  EXPECT_EQ(row_text(s, 1), "x");
  EXPECT_EQ(s.cursor().row, 1);
  EXPECT_EQ(s.cursor().column, 1);
  TextScreen t;
  for (int i = 0; i < 26; ++i) {
    t.write(std::string(1, static_cast<char>('A' + i)) + "\r\n");
  }
  EXPECT_EQ(row_text(t, 0), "C") << "two lines scrolled off the top";
  EXPECT_EQ(row_text(t, 23), "Z");
  EXPECT_EQ(row_text(t, 24), "");
  EXPECT_EQ(t.cursor().row, 24);
}

TEST(TextScreen, ClearKeepsOrHomesTheCursor) {
  TextScreen s;
  s.write("abc\r\nde");
  const uint64_t before = s.generation();
  s.clear(false);
  EXPECT_GT(s.generation(), before);
  EXPECT_EQ(row_text(s, 0), "");
  EXPECT_EQ(s.cursor().row, 1);
  EXPECT_EQ(s.cursor().column, 2);
  s.clear(true);
  EXPECT_EQ(s.cursor().row, 0);
  EXPECT_EQ(s.cursor().column, 0);
  EXPECT_EQ(s.cell(3, 3).attribute, TextScreen::kDefaultAttribute);
}

TEST(TextScreen, Utf8BackToTheCharacterLayout) {
  TextScreen s;
  s.write_utf8("Hááát...: ő☺\xFF");
  EXPECT_EQ(row_text(s, 0), "H\xA0\xA0\xA0t...: \x93\x01?");
}

TEST(TextRenderer, GlyphsColoursAndCursor) {
  TextScreen s;
  s.write("A");
  TextRenderer renderer(vga_text_font());
  const platform::Frame f = renderer.render(s, false);
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 400);
  const TextFont font = vga_text_font();
  // Cell (0, 0) is 'A' drawn from the font in light grey on black.
  int lit = 0;
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 8; ++x) {
      const bool set = (font[size_t{'A'} * 16 + static_cast<size_t>(line)] & (0x80 >> x)) != 0;
      const uint32_t px = f.pixels[line * 640 + x];
      EXPECT_EQ(px, set ? kTextColours[7] : kTextColours[0]) << line << "," << x;
      lit += set;
    }
  }
  EXPECT_GT(lit, 10) << "the font has an A";
  // The cursor stands in cell (0, 1): an underline on lines 13 and 14 only when shown.
  const auto cursor_line = [&](const platform::Frame& fr, int line) {
    return fr.pixels[line * 640 + 8 + 3];
  };
  EXPECT_EQ(cursor_line(f, 13), kTextColours[0]);
  const platform::Frame g = renderer.render(s, true);
  EXPECT_EQ(cursor_line(g, 12), kTextColours[0]);
  EXPECT_EQ(cursor_line(g, 13), kTextColours[7]);
  EXPECT_EQ(cursor_line(g, 14), kTextColours[7]);
  EXPECT_EQ(cursor_line(g, 15), kTextColours[0]);
  EXPECT_TRUE(text_cursor_shown(0));
  EXPECT_FALSE(text_cursor_shown(kCursorBlinkUs));
}

// A line of the host's own goes in a row under the screen, yellow on blue, the screen's own
// 400 rows as they were; the frame is as before without one.
TEST(TextRenderer, AHostsLineUnderTheScreen) {
  TextScreen s;
  s.write("A");
  TextRenderer renderer(vga_text_font());
  const platform::Frame plain = renderer.render(s, false);
  const std::vector<uint32_t> screen(plain.pixels, plain.pixels + 640 * 400);
  const platform::Frame f = renderer.render(s, false, "A");
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 416);
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(), f.pixels));
  const TextFont font = vga_text_font();
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 16; ++x) {  // 'A', then a blank cell
      const bool set =
          x < 8 && (font[size_t{'A'} * 16 + static_cast<size_t>(line)] & (0x80 >> x)) != 0;
      EXPECT_EQ(f.pixels[(400 + line) * 640 + x], set ? kTextColours[14] : kTextColours[1])
          << line << "," << x;
    }
  }
  EXPECT_EQ(renderer.render(s, false, "").height, 400);
}

struct WrapCase {
  const char* name;
  const char* text;
  size_t columns;
  const char* wrapped;
};

TEST(wrap_words, BreaksWhereWordsEnd) {
  const WrapCase cases[] = {
      {"short lines stay", "one two\nthree", 10, "one two\nthree"},
      {"at the last space that fits", "the quick brown fox", 10, "the quick\nbrown fox"},
      {"a word that ends at the edge", "abcde fgh", 5, "abcde\nfgh"},
      {"a word longer than a line is cut", "/a/very/long/path ok", 8, "/a/very/\nlong/pat\nh ok"},
      {"indentation is no place to break", "    vellaxo /path/to/issue", 12,
       "    vellaxo\n/path/to/iss\nue"},
      {"letters of two bytes count once",
       "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA1"
       "b",
       4,
       "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA1"
       "b"},
      {"empty lines stay", "a\n\nb c", 1, "a\n\nb\nc"},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrap_words(c.text, c.columns), c.wrapped);
  }
}

}  // namespace
}  // namespace hosts
