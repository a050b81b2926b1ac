#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_rig.h"

namespace {

using vxtest::ScreenRig;

using vxtest::repeat;

// The page's lines as text, read back from the layer: a cell shows its glyph (the test font
// draws glyph g as rows of g), in lower case when drawn italic, '.' when never written.
// Trailing unwritten cells are left out. Lines 0-21 are the first column, 22-43 the second.
std::vector<std::string> read_lines(ScreenRig& rig, uint16_t width) {
  const auto& layer = rig.screen.text_layer().bytes;
  std::vector<std::string> lines;
  const int columns = width == 80 ? 1 : 2;
  for (int column = 0; column < columns; ++column) {
    const int base = width == 80 ? 0 : 1 + column * 40;
    for (int line = 0; line < 22; ++line) {
      std::string s;
      for (int x = 0; x < width; ++x) {
        const size_t at = static_cast<size_t>(line * 1280 + base + x);
        const uint8_t top = layer[at];
        const uint8_t g = layer[at + 8 * 80];
        s += g == 0 ? '.' : top != g ? static_cast<char>(std::tolower(g)) : static_cast<char>(g);
      }
      s.erase(s.find_last_not_of('.') + 1);
      lines.push_back(s);
    }
  }
  return lines;
}

struct LayoutRun {
  std::vector<std::string> lines;
  article::PageTable table{};
  article::LinkTable links{};
};

// Lays out pages 0 to `page` in order, as the reader steps through them.
LayoutRun lay_out(ScreenRig& rig, const std::string& text, uint16_t width, uint16_t page,
                  bool garbage_behind = false, article::LayoutObserver* observer = nullptr) {
  rig.put_fonts();
  rig.put_text(text);
  if (garbage_behind) {
    std::vector<uint8_t> junk(300, 0x06);  // link codes and no 00h behind the text
    rig.put(ScreenRig::kTextSegment, junk, static_cast<uint16_t>(text.size() + 1));
  }
  LayoutRun run;
  for (uint16_t p = 0; p <= page; ++p) {
    rig.screen.clear_text_layer(28160);
    article::PageSource source{ScreenRig::kTextSegment, width, static_cast<uint16_t>(2 * p),
                               &run.table, static_cast<uint16_t>(text.size())};
    rig.layout.lay_out_page(source, observer);
  }
  run.lines = read_lines(rig, width);
  run.links = rig.layout.links();
  return run;
}

struct LayoutCase {
  const char* name;
  std::string text;
  uint16_t width;
  uint16_t page;
  std::vector<std::string> lines;               // the first lines; all others empty
  uint16_t next;                                // PageTable entry page + 1
  std::vector<std::pair<int, uint16_t>> links;  // non-zero LinkTable entries
  bool garbage_behind = false;
};

const std::string k38(38, 'A');
const std::string k22Lines = repeat("X\r\n", 22);

std::vector<std::string> with_lines(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<LayoutCase> cases() {
  using namespace std::string_literals;
  return {
      {"empty article", "", 38, 0, {}, 0xFFFF, {}},
      {"two lines", "AB\r\nCD", 38, 0, {"AB", "CD"}, 0xFFFF, {}},
      {"one column page filled by its last line break",
       k22Lines,
       80,
       0,
       std::vector<std::string>(22, "X"),
       66,
       {}},
      {"the page after it is empty", k22Lines, 80, 1, {}, 0xFFFF, {}},
      {"two columns filled exactly",
       repeat("X\r\n", 44),
       38,
       0,
       std::vector<std::string>(44, "X"),
       132,
       {}},
      {"a glyph at x = width wraps", k38 + "BC", 38, 0, {k38, "BC"}, 0xFFFF, {}},
      {"a full line and CR LF take one line", k38 + "\r\nB", 38, 0, {k38, "B"}, 0xFFFF, {}},
      {"a full 80 line and CR LF",
       std::string(80, 'A') + "\r\nB",
       80,
       0,
       {std::string(80, 'A'), "B"},
       0xFFFF,
       {}},
      {"spaces before CR are dropped",
       std::string(36, 'A') + "     \r\nB",
       38,
       0,
       {std::string(36, 'A'), "B"},
       0xFFFF,
       {}},
      {"spaces before LF are dropped", "A  \nB", 38, 0, {"A", "B"}, 0xFFFF, {}},
      {"spaces inside a line are glyphs", "A  B", 38, 0, {"A  B"}, 0xFFFF, {}},
      {"a space at the column end starts the next line",
       k38 + " B",
       38,
       0,
       {k38, " B"},
       0xFFFF,
       {}},
      {"a tab moves 8 cells", "\tA", 38, 0, {"........A"}, 0xFFFF, {}},
      {"a tab up to the column end",
       std::string(30, 'A') + "\tB",
       38,
       0,
       {std::string(30, 'A'), "B"},
       0xFFFF,
       {}},
      {"a tab past the column end does nothing",
       std::string(31, 'A') + "\tB",
       38,
       0,
       {std::string(31, 'A') + "B"},
       0xFFFF,
       {}},
      {"italic ends with the line",
       "\x02"
       "AB\r\nCD",
       38,
       0,
       {"ab", "CD"},
       0xFFFF,
       {}},
      {"italic ends at a wrap", "\x02" + k38 + "B", 38, 0, {std::string(38, 'a'), "B"}, 0xFFFF, {}},
      {"CR keeps italic",
       "\x02"
       "AC\rB",
       38,
       0,
       {"bc"},
       0xFFFF,
       {}},
      {"0Fh inside a word is dropped",
       "A\x0F\x03\x1F"
       "B",
       38,
       0,
       {"AB"},
       0xFFFF,
       {}},
      {"text behind a 00h is never shown",
       "A\x00"
       "B"s,
       38,
       0,
       {"A"},
       0xFFFF,
       {}},
      {"a link on the second column's line 3",
       repeat("X\r\n", 25) + "L\x06NAME.TXT\x00\r\nY"s,
       38,
       0,
       with_lines(std::vector<std::string>(25, "X"), {"L", "Y"}),
       0xFFFF,
       {{25, 75}}},
      {"a link on line 0 records the page start",
       k22Lines + "\tL\x07N.TXT\x00\r\n"s,
       80,
       1,
       {"........L"},
       0xFFFF,
       {{0, 66}}},
      {"an article link on the first line records 0",
       "T\x06N.TXT\x00\r\nA"s,
       38,
       0,
       {"T", "A"},
       0xFFFF,
       {}},
      {"a program link at offset 0 records 0", "\x05P.EXE\x00\r\nA"s, 38, 0, {"", "A"}, 0xFFFF, {}},
      {"a picture link records its code",
       "AB\x08P.LBM\x00\r\nC"s,
       38,
       0,
       {"AB", "C"},
       0xFFFF,
       {{0, 2}}},
      {"the last link code of a line wins",
       "A\x08P\x00\x05Q\x00\r\n"s,
       38,
       0,
       {"A"},
       0xFFFF,
       {{0, 4}}},
      {"05h passes over its first byte, a 00h too",
       "A\x05\x00"
       "BC\x00"
       "D\r\nE"s,
       38,
       0,
       {"AD", "E"},
       0xFFFF,
       {{0, 1}}},
      {"08h passes over its first byte, a 00h too",
       "A\x08\x00"
       "BC\x00"
       "D"s,
       38,
       0,
       {"AD"},
       0xFFFF,
       {{0, 1}}},
      {"06h stops at a 00h right behind it",
       "A\x06\x00"
       "BC"s,
       38,
       0,
       {"ABC"},
       0xFFFF,
       {}},
      {"a link name into the end of the text", "AB\x06NAME", 38, 0, {"AB"}, 0xFFFF, {}, true},
      {"a program link code as the last byte", "AB\x05", 38, 0, {"AB"}, 0xFFFF, {{0, 2}}, true},
      {"an article link code as the last byte",
       "AB\r\nC\x07",
       38,
       0,
       {"AB", "C"},
       0xFFFF,
       {{1, 4}},
       true},
      {"an inline picture code as the last byte", "AB\x01", 38, 0, {"AB"}, 0xFFFF, {}, true},
  };
}

TEST(lay_out_page, EdgeCases) {
  for (const LayoutCase& c : cases()) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    const LayoutRun run = lay_out(rig, c.text, c.width, c.page, c.garbage_behind);
    std::vector<std::string> expected = c.lines;
    expected.resize(run.lines.size());
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.table[0], 0);
    EXPECT_EQ(run.table[c.page + 1u], c.next);
    article::LinkTable links{};
    for (const auto& [index, offset] : c.links) {
      links[static_cast<size_t>(index)] = offset;
    }
    EXPECT_EQ(run.links, links);
  }
}

TEST(lay_out_page, GlyphsNeverFallOnTheColumnGaps) {
  ScreenRig rig;
  lay_out(rig, repeat(std::string(38, 'M') + "\r\n", 44), 38, 0);
  const auto& layer = rig.screen.text_layer().bytes;
  for (int row = 0; row < 352; ++row) {
    for (int col : {0, 39, 40, 79}) {
      ASSERT_EQ(layer[static_cast<size_t>(80 * row + col)], 0) << row << " " << col;
    }
  }
}

TEST(lay_out_page, AnArticleStopsAfter63Pages) {
  ScreenRig rig;
  const std::string page = repeat("X\r\n", 22);  // one full one-column page
  const LayoutRun run = lay_out(rig, repeat(page, 70), 80, 62);
  for (int p = 1; p <= 62; ++p) {
    EXPECT_EQ(run.table[static_cast<size_t>(p)], 66 * p) << p;
  }
  EXPECT_EQ(run.table[63], 0xFFFF);
  EXPECT_EQ(run.lines, std::vector<std::string>(22, "X"));
  // A page beyond the last cannot be laid out: nothing is drawn or written.
  article::PageTable table = run.table;
  rig.screen.clear_text_layer(28160);
  rig.layout.lay_out_page({ScreenRig::kTextSegment, 80, 2 * 63, &table, 0xFFFF});
  EXPECT_EQ(table, run.table);
  EXPECT_EQ(read_lines(rig, 80), std::vector<std::string>(22, ""));
}

// An inline-picture code that is the text's last byte takes the 00h the loader appends as
// its piece number: piece 0 is drawn, and the page ends there, nothing behind it read.
TEST(lay_out_page, AnInlinePictureCodeAsTheLastByteDrawsPiece0) {
  ScreenRig rig;
  rig.put(ScreenRig::kInlineSegment, vxtest::piece_file({vxtest::filled_piece(20, 3, 1, 0xFF)}));
  const LayoutRun run = lay_out(rig, "AB\x01", 38, 0, true);
  const auto& layer = rig.screen.text_layer().bytes;
  EXPECT_EQ(layer[1 + 2 + 80 * 19], 0xFF) << "piece 0 at cell 2, down to its last row";
  EXPECT_EQ(layer[1 + 4], 0xFF);
  EXPECT_EQ(run.table[1], 0xFFFF);
  EXPECT_EQ(run.links, article::LinkTable{});
}

TEST(lay_out_page, InlinePictureStaysUntilAGlyphReplacesIt) {
  ScreenRig rig;
  // Piece 0: 20 rows of 3 bytes of FFh.
  rig.put(ScreenRig::kInlineSegment, vxtest::piece_file({vxtest::filled_piece(20, 3, 1, 0xFF)}));
  // Picture at cell 0 of line 0; a blank over cell 0; a tab, CR and an empty line leave it.
  lay_out(rig, std::string("\x01\x00 \t\r\n\r\nAB", 10), 38, 0);
  const auto& layer = rig.screen.text_layer().bytes;
  EXPECT_EQ(layer[1], 0x20) << "the blank replaced the picture's bytes";
  EXPECT_EQ(layer[1 + 80 * 15], 0x20);
  EXPECT_EQ(layer[2], 0xFF);
  EXPECT_EQ(layer[3 + 80 * 15], 0xFF);
  EXPECT_EQ(layer[1 + 80 * 16], 0xFF) << "line 1 was empty";
  EXPECT_EQ(layer[1 + 1280 * 2], 'A');
  EXPECT_EQ(layer[1 + 80 * 19], 0xFF);
  EXPECT_EQ(layer[1 + 80 * 20], 0);
}

TEST(lay_out_page, ArticlePageReportsItsNextEntry) {
  ScreenRig rig;
  rig.put_fonts();
  rig.put_text(k22Lines + "Y");
  article::PageTable table{};
  article::ArticlePage page(rig.layout, {ScreenRig::kTextSegment, 80, 0, &table, 67});
  page.lay_out_page();
  EXPECT_EQ(page.page_index(), 0);
  EXPECT_EQ(page.next_page_entry(), 66);
}

// What the layout tells an observer, in order, with the line, the cell and the text offsets:
// the tools turn pages into text and check articles by it. A second layout of the page
// without an observer tells nothing.
TEST(lay_out_page, TellsTheObserverWhatGoesWhere) {
  class Recorder : public article::LayoutObserver {
   public:
    void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) override {
      seen.push_back("glyph " + std::to_string(line) + ":" + std::to_string(cell) + " " +
                     static_cast<char>(glyph) + (italic ? " italic" : ""));
    }
    void inline_picture(uint16_t line, uint16_t cell, uint8_t piece, uint16_t code) override {
      seen.push_back("picture " + std::to_string(line) + ":" + std::to_string(cell) + " piece " +
                     std::to_string(piece) + " at " + std::to_string(code));
    }
    void link(uint16_t line, uint16_t cell, uint16_t code, uint16_t recorded) override {
      seen.push_back("link " + std::to_string(line) + ":" + std::to_string(cell) + " at " +
                     std::to_string(code) + " recorded " + std::to_string(recorded));
    }
    void line_wrapped(uint16_t line, uint16_t position) override {
      seen.push_back("wrapped " + std::to_string(line) + " at " + std::to_string(position));
    }
    void page_full(uint16_t position) override {
      seen.push_back("full at " + std::to_string(position));
    }
    std::vector<std::string> seen;
  };
  ScreenRig rig;
  rig.put_fonts();
  // Line 0: A, italic B, a picture, an article link; line 1: a picture link; line 2: 39
  // glyphs in 38 cells, which wrap; then lines up to the page's end.
  const std::string text = std::string(
                               "A\x02"
                               "B\x02\x01\x03T\x06X.TXT\x00\r\n",
                               16) +
                           std::string("P\x08\x00Y.LBM\x00\r\n", 11) + std::string(39, 'W') +
                           "\r\n" + repeat("L\r\n", 80);
  rig.put_text(text);
  article::PageTable table{};
  const article::PageSource source{ScreenRig::kTextSegment, 38, 0, &table,
                                   static_cast<uint16_t>(text.size())};
  Recorder recorder;
  rig.layout.lay_out_page(source, &recorder);
  const std::vector<std::string> first(recorder.seen.begin(), recorder.seen.begin() + 11);
  EXPECT_EQ(first,
            (std::vector<std::string>{
                "glyph 0:0 A", "glyph 0:1 B italic", "picture 0:2 piece 3 at 4", "glyph 0:2 T",
                "link 0:3 at 7 recorded 0", "glyph 1:0 P", "link 1:1 at 17 recorded 17",
                "glyph 2:0 W", "glyph 2:1 W", "glyph 2:2 W", "glyph 2:3 W"}));
  EXPECT_EQ(std::count(recorder.seen.begin(), recorder.seen.end(), "wrapped 2 at 65"), 1);
  EXPECT_EQ(std::count(recorder.seen.begin(), recorder.seen.end(), "glyph 3:0 W"), 1);
  EXPECT_EQ(recorder.seen.back(), "full at " + std::to_string(table[1]));

  const size_t told = recorder.seen.size();
  rig.layout.lay_out_page(source);
  EXPECT_EQ(recorder.seen.size(), told) << "the observer is given per call, not kept";
}

}  // namespace

// An observer hears one page at a time: its start, its glyphs, its end, on every way the
// page ends (a full page, the end of the text, a name running into the end).
TEST(lay_out_page, TheObserverHearsEachPageFromStartToDone) {
  // A page's glyphs between its start and its end, built by appending (GCC 12 at -O3 warns
  // falsely on a string inserted in front of another).
  const auto as_page = [](const std::string& glyphs) {
    std::string events(1, '[');
    events.append(glyphs).append("]");
    return events;
  };
  class Record : public article::LayoutObserver {
   public:
    void page_started(const article::PageSource&) override { events += '['; }
    void glyph(uint16_t, uint16_t, uint8_t glyph, uint8_t) override {
      events += static_cast<char>(glyph);
    }
    void page_done(const article::PageSource&, const platform::RealMemory&) override {
      events += ']';
    }
    std::string events;
  };
  struct Case {
    const char* name;
    std::string text;
    std::string events;
  };
  const Case cases[] = {
      {"the end of the text", "AB\r\nC", "[ABC]"},
      {"a full page, then the rest", k22Lines + "Y", as_page(repeat("X", 22)).append(as_page("Y"))},
      {"a link name into the end", "AB\x06NAME", "[AB]"},
  };
  for (const Case& c : cases) {
    ScreenRig rig;
    Record record;
    lay_out(rig, c.text, 80, c.text.size() > 60 ? 1 : 0, false, &record);
    EXPECT_EQ(record.events, c.events) << c.name;
  }
}
