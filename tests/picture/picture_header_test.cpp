// The size a picture claims, read from its header before any pixel is decoded
// (lbm::read_picture_header), and pictures claiming more than `vxtool lbm` takes refused by
// lbm::decode_picture on that claim alone: small files that claim vast pictures.

#include "tools/lbm/picture_header.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/lbm/picture_fit.h"

namespace lbm {
namespace {

std::vector<uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint8_t> be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::vector<uint8_t> le16(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

std::vector<uint8_t> png_chunk(std::string_view type, const std::vector<uint8_t>& data) {
  const std::vector<uint8_t> body = bytes(type) + data;
  return be32(static_cast<uint32_t>(data.size())) + body +
         be32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of `width` x `height` that holds no pixels: its header and an empty IDAT.
std::vector<uint8_t> png(uint32_t width, uint32_t height) {
  return bytes("\x89PNG\r\n\x1a\n") +
         png_chunk("IHDR", be32(width) + be32(height) + std::vector<uint8_t>{8, 2, 0, 0, 0}) +
         png_chunk("IDAT", {});
}

struct HeaderCase {
  const char* name;
  std::vector<uint8_t> bytes;
  PictureFormat format;
  int64_t width;
  int64_t height;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

class PictureHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(PictureHeaderTest, TheClaimIsReadAndAVastOneRefused) {
  const HeaderCase& c = GetParam();
  std::string error;
  const auto header = read_picture_header(c.bytes, &error);
  ASSERT_TRUE(header) << error;
  EXPECT_EQ(header->format, c.format);
  EXPECT_EQ(header->width, c.width);
  EXPECT_EQ(header->height, c.height);
  EXPECT_FALSE(decode_picture(c.bytes, &error));
  EXPECT_NE(error.find("more than this tool takes"), std::string::npos) << error;
}

using F = PictureFormat;
INSTANTIATE_TEST_SUITE_P(
    Vast, PictureHeaderTest,
    testing::Values(
        HeaderCase{"png", png(65535, 65535), F::kPng, 65535, 65535},
        HeaderCase{"ppm_with_a_comment", bytes("P6\n# made\n65535\t65535\n255\n"), F::kPnm, 65535,
                   65535},
        // The logical screen small, the first image vast, behind an extension.
        HeaderCase{"gif_image_past_its_screen",
                   bytes("GIF89a") + le16(1) + le16(1) + bytes(std::string_view("\0\0\0", 3)) +
                       bytes(std::string_view("!\xF9\x04\0\0\0\0\0", 8)) + bytes(",") + le16(0) +
                       le16(0) + le16(65535) + le16(65535) + bytes(std::string_view("\0\x02", 2)),
                   F::kGif, 65535, 65535},
        // Stored top row first: a negative height.
        HeaderCase{"bmp_top_down",
                   bytes("BM") + std::vector<uint8_t>(12) + std::vector<uint8_t>{40, 0, 0, 0} +
                       std::vector<uint8_t>{0x30, 0x75, 0, 0} +
                       std::vector<uint8_t>{0xD0, 0x8A, 0xFF, 0xFF} + std::vector<uint8_t>(28),
                   F::kBmp, 30000, 30000},
        // Fill bytes and an APP0 segment before the frame header.
        HeaderCase{"jpeg_after_a_segment",
                   bytes(std::string_view("\xFF\xD8\xFF\xFF\xE0\0\x04\0\0\xFF\xC2\0\x0B\x08", 14)) +
                       std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0x11, 0},
                   F::kJpeg, 65535, 65535},
        // Big-endian, the width a LONG and given twice (the larger counts).
        HeaderCase{"tiff_big_endian",
                   bytes(std::string_view("MM\0*\0\0\0\x08\0\x03", 10)) +
                       bytes(std::string_view("\x01\x00\0\x04\0\0\0\x01\0\0\x10\0", 12)) +
                       bytes(std::string_view("\x01\x00\0\x04\0\0\0\x01\0\x01\0\0", 12)) +
                       bytes(std::string_view("\x01\x01\0\x03\0\0\0\x01\x10\0\0\0", 12)),
                   F::kTiff, 65536, 4096},
        HeaderCase{"qoi", bytes("qoif") + be32(100000) + be32(100000) + bytes("\x04\0"), F::kQoi,
                   100000, 100000},
        // A lossless WebP of 16384 x 16384, its header only.
        HeaderCase{"webp_lossless",
                   bytes("RIFF") + std::vector<uint8_t>{26, 0, 0, 0} + bytes("WEBPVP8L") +
                       std::vector<uint8_t>{13, 0, 0, 0, 0x2F, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0},
                   F::kWebp, 16384, 16384},
        // Within the pixels, but its sides 20 to 1.
        HeaderCase{"png_too_thin", png(2000, 100), F::kPng, 2000, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// What is no picture the tool takes, or whose size cannot be read, is refused; an SVG is
// drawn within its bounded box whatever size it claims.
TEST(read_picture_header, RefusesWhatItCannotMeasure) {
  std::string error;
  for (const auto& junk : {bytes("\x89PNG but not really"), bytes("P6\n65535"),
                           bytes(std::string_view("\0\0\x02\0\0\0\0\0", 8)), bytes("GIF89a")}) {
    EXPECT_FALSE(read_picture_header(junk, &error));
    EXPECT_FALSE(decode_picture(junk, &error));
  }
  const auto svg = bytes(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40000\" height=\"20000\">"
      "<rect width=\"40000\" height=\"20000\" fill=\"#fff\"/></svg>");
  const auto header = read_picture_header(svg, &error);
  ASSERT_TRUE(header) << error;
  EXPECT_EQ(header->format, PictureFormat::kSvg);
  const auto picture = decode_picture(svg, &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->width, 2048);
  EXPECT_EQ(picture->height, 1024);
  // An SVG without a size is refused by its loader.
  EXPECT_FALSE(decode_picture(bytes("<svg"), &error));
}

}  // namespace
}  // namespace lbm
