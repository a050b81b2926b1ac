// The article markup: each element to its bytes, errors with their line, and the way back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vxtool/article_markup.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Case {
  const char* markup;
  Bytes bytes;
};

const Case kCases[] = {
    {"abc", {'a', 'b', 'c'}},
    {"a\nb\n", {'a', 0x0D, 0x0A, 'b', 0x0D, 0x0A}},
    {"a\r\nb", {'a', 0x0D, 0x0A, 'b'}},
    {"x{i}y{i}", {'x', 0x02, 'y', 0x02}},
    {"\tx{tab}", {0x09, 'x', 0x09}},
    {"{pic 0}{pic 2}{pic 255}", {0x01, 0, 0x01, 2, 0x01, 255}},
    {"Keys{link2 KEYS.TXT}", {'K', 'e', 'y', 's', 0x06, 'K', 'E', 'Y', 'S', '.', 'T', 'X', 'T', 0}},
    {"K{link1 A}", {'K', 0x07, 'A', 0}},
    {"P{picture PIC0D.LBM}", {'P', 0x08, 'P', 'I', 'C', '0', 'D', '.', 'L', 'B', 'M', 0}},
    {"R{program HELLO}", {'R', 0x05, 'H', 'E', 'L', 'L', 'O', 0}},
    {"{x00}{x0f}{x1F}{xFF}", {0x00, 0x0F, 0x1F, 0xFF}},
    {"{{}}", {'{', '}'}},
    // The Hungarian letters at their places in the layout.
    {"ÁőÓűÚŰŐ", {0x8F, 0x93, 0x95, 0x96, 0x97, 0x98, 0xA7}},
    {"üéÉöÖÜáíóú", {0x81, 0x82, 0x90, 0x94, 0x99, 0x9A, 0xA0, 0xA1, 0xA2, 0xA3}},
    {"░▒▓█■⌂", {0xB0, 0xB1, 0xB2, 0xDB, 0xFE, 0x7F}},
};

TEST(Markup, EachElementGivesItsBytes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(vxtool::markup_to_article(c.markup, "t.txt"), c.bytes);
  }
}

TEST(Markup, BytesGoBackToTheSameMarkup) {
  for (const Case& c : kCases) {
    const std::string markup = c.markup;
    if (markup.find('\r') != std::string::npos || markup.find("{tab}") != std::string::npos ||
        markup.find("{x0f}") != std::string::npos) {
      continue;  // other spellings of the same bytes
    }
    SCOPED_TRACE(markup);
    EXPECT_EQ(vxtool::article_to_markup(c.bytes), markup);
  }
}

struct BadCase {
  const char* markup;
  int line;
  const char* says;
};

const BadCase kBad[] = {
    {"fine\nline two Í\n", 2, "U+00CD"},  // the capital I with acute is only in the title font
    {"Í", 1, "the layout has no capital Í; write I in its place"},
    {"a\nb\nc → d", 3, "U+2192"},  // an arrow: in the layout only below 20h
    {"€", 1, "U+20AC"},
    {"\x7F", 1, "U+007F"},
    {"ok\n{bold}", 2, "unknown tag"},
    {"{pic 256}", 1, "0 to 255"},
    {"{pic x}", 1, "0 to 255"},
    {"{x0}", 1, "hexadecimal"},
    {"a {i", 1, "not closed"},
    {"a } b", 1, "lone"},
    {"x{link2 keys.txt}", 1, "member name"},
    {"x{link1 TOOLONGNAME.TXT}", 1, "member name"},
    {"x{picture }", 1, "member name"},
    {"x{program A B}", 1, "printable ASCII"},
    {"a\rb", 1, "carriage return"},
    {"\xC3", 1, "UTF-8"},
    {"\n\n123456789012345678901234567890123456789{link2 A.TXT}", 3, "39 glyphs"},
    // The format keeps one link a line: the reader follows only the last.
    {"ok {picture A.LBM}\n{picture B.LBM}, {picture C.LBM}.", 2, "second link on the line"},
    {"{link2 A.TXT}{program B.EXE}", 1, "one link a line"},
};

TEST(Markup, AnythingTheLayoutCannotShowIsAnErrorWithItsLine) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.markup);
    try {
      vxtool::markup_to_article(c.markup, "story.txt");
      ADD_FAILURE() << "no error";
    } catch (const vxtool::MarkupError& e) {
      EXPECT_EQ(e.line(), c.line);
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("story.txt:" + std::to_string(c.line) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST(Markup, LinkTitlesCountFromTheFirstGlyphOfTheLine) {
  // Leading blanks and tabs are not part of the title; 38 glyphs fit.
  const std::string title(38, 'T');
  EXPECT_NO_THROW(vxtool::markup_to_article(" \t  " + title + "{link2 A.TXT}", "t"));
  EXPECT_NO_THROW(vxtool::markup_to_article("x\n" + title + "{link1 A.TXT}\n", "t"));
}

TEST(Markup, EveryByteStringSurvivesTheWayThroughMarkup) {
  // All 256 byte values, link codes with good and damaged names, and stray control codes.
  Bytes all;
  for (int b = 0; b < 256; ++b) {
    all.push_back(static_cast<uint8_t>(b));
  }
  const std::vector<Bytes> inputs = {
      all,
      {0x06, 'a', 'b', 0},         // a name the markup may not write: kept as bytes
      {'x', 0x08, 'P', '.', 'L'},  // a name without its end
      {0x01},                      // a picture code at the very end
      {0x0D, 'a', 0x0A, 0x0D, 0x0D, 0x0A, 0x0A},
      {0x05, 0},
      // A good name behind a title of 39 glyphs: the markup could not take the link back.
      {' ', 0x02, 'T', 'i', 't', 'l', 'e', ' ', 'o', 'f',  ' ', 't', 'h', 'i', 'r', 't',
       'y', '-',  'n', 'i', 'n', 'e', ' ', 'g', 'l', 'y',  'p', 'h', 's', ' ', 'o', 'n',
       ' ', 'o',  'n', 'e', ' ', 'l', 'i', 'n', 'e', 0x07, 'A', '.', 'T', 'X', 'T', 0},
      // A name with a closing brace, which would end the tag.
      {0x07, '}', 0, 0x05, 'a', '}', 'b', 0},
      // A second link on a line, which the markup refuses as a tag.
      {'a', 0x08, 'B', 'P', '.', 'L', 'B', 'M', 0, ' ', 0x06, 'A', '.', 'T', 'X', 'T', 0},
      // Many link codes in a row, and a program path.
      Bytes(300, 0x06),
      {0x05, 'C', ':', '\\', 'R', 'U', 'N', '.', 'E', 'X', 'E', 0},
  };
  for (const Bytes& bytes : inputs) {
    const std::string markup = vxtool::article_to_markup(bytes);
    SCOPED_TRACE(markup);
    EXPECT_EQ(vxtool::markup_to_article(markup, "t"), bytes);
  }
}

TEST(Markup, AnArticleRoundTripsThroughBytes) {
  const std::string markup =
      "TITLE\n\n{i}Ékezetek{i}: árvíztűrő tükörfúrógép, ÁRVIZTŰRŐ TÜKÖRFÚRÓGÉP\n"
      "\tA tab, {pic 1} and braces {{like this}}.\n"
      "Next{link2 NEXT.TXT}\nWide{link1 WIDE.TXT}\nPicture{picture P.LBM}\nRun{program HELLO}\n";
  EXPECT_EQ(vxtool::article_to_markup(vxtool::markup_to_article(markup, "t")), markup);
}

}  // namespace
