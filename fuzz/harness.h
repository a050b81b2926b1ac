#pragma once
// Fuzz harness bodies, one per parser of outside data. The libFuzzer entry points
// (fuzz_*.cpp) and the regression table (tests/regressions/) call the same functions, so a
// finding replays as an ordinary test. Each body runs one input on a fresh headless machine
// and treats an ending of the reader (platform::ProcessExit) as a normal outcome.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vxfuzz {

// The bytes are the container "Vx#4.exe": looks up and loads a few member names.
void container_one_input(const uint8_t* data, size_t size);
// Streams the member "BEGIN.LBM", searching "BMHD", "CMAP" and "BODY" and reading behind
// each. An input starting with "M" is the container itself; any other first byte b makes
// the rest of the input the member's bytes behind 16,384 - b filler bytes, so that tags and
// words straddle the buffer's refill.
void stream_one_input(const uint8_t* data, size_t size);
// The bytes are the member "P.LBM", decoded by the picture loader.
void picture_one_input(const uint8_t* data, size_t size);
// The bytes are a module: loaded as the reader loads it and played for three seconds on a
// device chosen by the input, once sample by sample and once in blocks; the two must agree.
void music_one_input(const uint8_t* data, size_t size);
// The bytes are a module of another tracker, converted as `vxtool import` converts it (the
// channels holding notes, at most four; the rate from the last byte), one pass of at most
// 20 s; the result must fit the reader's limits.
void import_one_input(const uint8_t* data, size_t size);
// Bytes 0-1 and 2-3 (little-endian) give the lengths of the font member and of the inline
// picture member that follow; the rest is an article text. Every page of the article is laid
// out in both column widths, the first through Screen::show_page.
void article_one_input(const uint8_t* data, size_t size);
// The bytes are "MENU.PIC": the reader screen is built and every button look drawn.
void panel_one_input(const uint8_t* data, size_t size);
// The bytes are "Vx.Cfg" for a start-up on a small valid issue, music on and a quit; then,
// in an empty folder, the same bytes are the keys typed into the first-run dialog.
void config_one_input(const uint8_t* data, size_t size);
// The bytes are article markup (converted when valid, and its result converted back) and
// article bytes (converted to markup and back, which must give the same bytes).
void markup_one_input(const uint8_t* data, size_t size);
// The bytes are the manifest.json of a site holding index.html (kSiteIndex) and
// eredeti/Vx#4.exe (kSiteContainerBytes bytes 0, 1, 2, ...), checked as `vxtool verify-site`
// checks it.
void manifest_one_input(const uint8_t* data, size_t size);
inline constexpr char kSiteIndex[] = "<!doctype html><p>Vellaxo</p>\n";
inline constexpr size_t kSiteContainerBytes = 256;

// The first byte chooses, by its value modulo 3, what the rest is: a picture for `vxtool
// lbm` (decoded, scaled to the mode the byte names, cropped or letterboxed, reduced with or
// without dithering), a palette file, or an outline face rendered as the 8 x 16 text font.
void material_one_input(const uint8_t* data, size_t size);

// Ends the process loudly when a property the harness checks does not hold, so that
// libFuzzer records the input and a regression test fails.
inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "harness check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace vxfuzz
