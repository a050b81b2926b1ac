// Named inputs that once troubled a parser (or sit at its edges), replayed through the fuzz
// harness bodies. Add each fuzz finding here as a case: its name, the harness, the bytes.
// Passing means: no crash, no sanitizer report, no endless loop.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "support/tracker_modules.h"
#include "tools/export/digest.h"

namespace {

struct Regression {
  const char* name;
  void (*harness)(const uint8_t*, size_t);
  std::vector<uint8_t> bytes;
};

// The finding's name in the test's name, not its bytes.
void PrintTo(const Regression& r, std::ostream* os) {
  *os << r.name;
}

// An MZ header whose bytes 2-4 put the directory at `l` / `p`, followed by `rest`.
std::vector<uint8_t> header(uint8_t l_low, uint8_t l_high, uint8_t p,
                            const std::vector<uint8_t>& rest) {
  std::vector<uint8_t> v = {'M', 'Z', l_low, l_high, p};
  for (uint8_t b : rest) {
    v.push_back(b);
  }
  return v;
}

std::vector<uint8_t> bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The article harness's input: no font, no inline pictures, then the text.
std::vector<uint8_t> article_text(const std::string& text) {
  return bytes(std::string(4, '\0') + text);
}

// A manifest for the manifest harness's site whose container is listed as it is, with one
// member at `offset` of `size` bytes.
std::vector<uint8_t> manifest_with_member(uint64_t offset, uint64_t size) {
  std::vector<uint8_t> container(vxfuzz::kSiteContainerBytes);
  for (size_t i = 0; i < container.size(); ++i) {
    container[i] = static_cast<uint8_t>(i);
  }
  const std::string sha = vxexport::sha256_hex(container);
  return bytes(
      "{\"container\":{\"file\":\"eredeti/Vx#4.exe\"},\"members\":[{\"name\":\"A\","
      "\"offset\":" +
      std::to_string(offset) + ",\"size\":" + std::to_string(size) +
      ",\"sha256\":\"00\"}],\"files\":[{\"path\":\"eredeti/Vx#4.exe\",\"size\":" +
      std::to_string(container.size()) + ",\"sha256\":\"" + sha + "\"}]}");
}

std::vector<Regression> regressions() {
  return {
      {"container_empty_file", vxfuzz::container_one_input, {}},
      {"container_directory_wraps_16_bits", vxfuzz::container_one_input,
       header(1, 0, 0, {0, 0, 0})},
      {"container_name_runs_off_the_end", vxfuzz::container_one_input, header(5, 0, 1, {'V', 'X'})},
      // A member of 65,535 bytes that the file does not hold: the block keeps what memory had.
      {"container_member_past_the_end", vxfuzz::container_one_input,
       header(5, 0, 1, {'A', 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0})},
      // The stream's member starts past the end of the file: every byte is stale and the
      // search must end instead of running for ever.
      {"stream_member_past_the_end", vxfuzz::stream_one_input,
       header(5, 0, 1,
              {'B', 'E', 'G', 'I', 'N', '.', 'L', 'B', 'M', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0})},
      // Tags split by the refill: "BM" before it, "HD" after.
      {"stream_tag_across_the_refill", vxfuzz::stream_one_input,
       bytes(std::string("\x02") + "BMHD" + std::string(20, '\0') + "CMAP" + "BODY")},
      {"picture_empty_member", vxfuzz::picture_one_input, {}},
      {"music_empty_module", vxfuzz::music_one_input, {}},
      {"import_empty_input", vxfuzz::import_one_input, {}},
      // The tag of a four-channel MOD on a file too short to hold one.
      {"import_tag_alone", vxfuzz::import_one_input,
       [] {
         std::vector<uint8_t> v(1084, 0);
         v[950] = 1;
         v[1080] = 'M', v[1081] = '.', v[1082] = 'K', v[1083] = '.';
         return v;
       }()},
      // A last byte of 0 asks for 1,000 Hz, where every note byte steps faster than a byte
      // a sample: the plan once looked for the nearest among none of them.
      {"import_rate_below_every_note", vxfuzz::import_one_input,
       [] {
         using namespace vxtest::tracker;
         Song song;
         const int p = song.add_pattern();
         song.orders = {p};
         song.samples = {sine_sample(32, 4)};
         song.at(p, 0, 0) = Event{kMiddleC, 1};
         std::vector<uint8_t> v = write_mod(song);
         v.push_back(0);
         return v;
       }()},
      {"article_empty_input", vxfuzz::article_one_input, {}},
      // Every control code, a link name and a piece number that run into the end of the text.
      {"article_codes_at_the_end", vxfuzz::article_one_input,
       article_text("a\x01\x02\t\x05\x06\x07\x08\r\n\x05x\x06NAME")},
      // A text of 65,535 bytes of glyphs: 63 pages in both widths, positions near the wrap.
      {"article_longest_text", vxfuzz::article_one_input, article_text(std::string(0xFFFF, 'x'))},
      {"panel_empty_file", vxfuzz::panel_one_input, {}},
      // Piece 0 claims 65,535 rows of 65,535 bytes: the plane size is formed in 16 bits.
      {"panel_piece_plane_size_overflows",
       vxfuzz::panel_one_input,
       {0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"config_empty_file_and_no_keys", vxfuzz::config_one_input, {}},
      // Music configured with speed value 0, and a device number past the table.
      {"config_music_at_speed_zero", vxfuzz::config_one_input, {0x00, 0x04, 0x00}},
      {"config_device_past_the_table", vxfuzz::config_one_input, {0x07, 0xFF, 0xFF, 0x00}},
      {"markup_empty", vxfuzz::markup_one_input, {}},
      {"markup_tags_and_bytes", vxfuzz::markup_one_input,
       bytes("{i}{pic 255}{x00}{{}}\t{link2 A.TXT}{link1 B.TXT}{picture P.LBM}{program X}\n")},
      // A link behind a 39-glyph title: written as a tag, it did not convert back.
      {"markup_link_title_too_long",
       vxfuzz::markup_one_input,
       {0x3B, 0x8B, 0xC0, 0x60, 'L',  'A', 'X', ' ', '#', '4',  ' ',  '-',  ' ',  'T', 'A',
        'R',  'T',  'A',  'r',  0xA2, 'l', ' ', '/', ' ', 't',  0xFF, 0xFF, 0xFF, 'd', ' ',
        's',  'c',  'h',  'e',  'S',  'C', 'o', 'u', 'e', 0x06, 'M',  0x00, 0x0A}},
      // A member name "}": written as a tag, it closed the tag early.
      {"markup_link_name_is_a_brace", vxfuzz::markup_one_input, {0x07, '}', 0x00}},
      {"markup_invalid_utf8_and_controls",
       vxfuzz::markup_one_input,
       {0xFF, 0xC3, 0x01, 0x06, 0x00, 0x0D, 0x0D, 0x0A, 0x0A, '{', 0x80}},
      // A member's offset plus size wrapped past 2^64 and passed the bounds check.
      {"manifest_member_span_wraps", vxfuzz::manifest_one_input, manifest_with_member(16, ~0ull)},
      {"manifest_member_past_the_end", vxfuzz::manifest_one_input,
       manifest_with_member(vxfuzz::kSiteContainerBytes, 1)},
      {"manifest_of_empty_entries", vxfuzz::manifest_one_input,
       bytes("{\"files\":[{},{},{},[],\"\",0,-1,1e400,{\"path\":\"\"}],\"members\":7}")},
      {"material_empty_input", vxfuzz::material_one_input, {}},
      // A PNG whose header claims 65,535 x 65,535 pixels and holds none.
      {"material_picture_of_a_vast_size",
       vxfuzz::material_one_input,
       {0x00, 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF,
        0xFF, 0x08, 0x02, 0x00, 0x00, 0x00, 0x39, 0x67, 0x4E, 0x07}},
      // An SVG without a size: SDL2_image's loader refuses it and keeps 16 bytes (exempt).
      {"material_svg_without_a_size", vxfuzz::material_one_input, {0x00, '<', 's', 'v', 'g'}},
      // Short, bad and blank palette lines, and a colour with no line end.
      {"material_palette_lines", vxfuzz::material_one_input,
       bytes("\x01#12345\n#GGGGGG\n   \r\n1 2\n#FFFFFF")},
      // The tag of a TrueType face with a table directory that runs past the end.
      {"material_face_cut_short",
       vxfuzz::material_one_input,
       {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x04, 0x00, 0x20, 'c', 'm',
        'a',  'p',  0,    0,    0,    0,    0x7F, 0xFF, 0xFF, 0xF0, 0x00, 0x10, 0x00, 0x00}},
  };
}

class RegressionTest : public testing::TestWithParam<Regression> {};

TEST_P(RegressionTest, Replays) {
  const Regression& r = GetParam();
  r.harness(r.bytes.data(), r.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Findings, RegressionTest, testing::ValuesIn(regressions()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
