#pragma once
// The article byte format: code page 437 text with CR LF line ends, a NUL behind the last
// byte, and these control codes. A link code stands on the line it belongs to; what follows
// it up to a NUL is the member name or the program path it names. The layout, the reader
// and the markup converter all read the codes from here.

#include <array>
#include <cstddef>
#include <cstdint>

namespace article {

inline constexpr uint8_t kEndOfText = 0x00;
inline constexpr uint8_t kInlinePicture = 0x01;   // followed by the piece number
inline constexpr uint8_t kItalic = 0x02;          // toggles italics; a new line turns them off
inline constexpr uint8_t kProgramLink = 0x05;     // followed by a program path and a NUL
inline constexpr uint8_t kTwoColumnLink = 0x06;   // followed by an article name and a NUL
inline constexpr uint8_t kOneColumnLink = 0x07;   // likewise, laid out in one column
inline constexpr uint8_t kPictureLink = 0x08;     // followed by a picture name and a NUL
inline constexpr uint8_t kTab = 0x09;             // moves kTabCells cells on (no tab stops)
inline constexpr uint8_t kLineFeed = 0x0A;        // ends the line
inline constexpr uint8_t kCarriageReturn = 0x0D;  // back to the line's first cell

inline constexpr uint16_t kTabCells = 8;

// Column widths in cells: two columns of 38 (the contents, and articles opened by 06h), or
// one of 80 (opened by 07h); a column holds 22 lines.
inline constexpr uint16_t kTwoColumnWidth = 38;
inline constexpr uint16_t kOneColumnWidth = 80;
inline constexpr uint16_t kLinesPerColumn = 22;

// What a link gives the article it opens, each field with its NUL: the member name (at most
// 12 bytes) and the title the line in front of the link code makes (at most 38 glyphs).
inline constexpr size_t kNameField = 13;
inline constexpr size_t kTitleField = 39;

// One link entry per text line of the page (two columns of 22): the offset the line's link
// is followed from, 0 for none.
using LinkTable = std::array<uint16_t, 2 * kLinesPerColumn>;
// Entry p: the text offset where page p starts; kNoNextPage behind the last page.
using PageTable = std::array<uint16_t, 64>;
inline constexpr uint16_t kNoNextPage = 0xFFFF;
// The layout never lays out a page past this index: its next-page entry is the table's last.
inline constexpr uint16_t kLastPage = 62;

}  // namespace article
