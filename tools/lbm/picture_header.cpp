#include "tools/lbm/picture_header.h"

#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

namespace lbm {
namespace {

using std::string_view_literals::operator""sv;

// The bytes of a header, read with bounds: a read past the end yields nothing.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  bool starts_with(std::string_view magic) const {
    return bytes_.size() >= magic.size() &&
           std::memcmp(bytes_.data(), magic.data(), magic.size()) == 0;
  }
  std::optional<uint8_t> u8(size_t at) const {
    return at < bytes_.size() ? std::optional<uint8_t>(bytes_[at]) : std::nullopt;
  }
  // `count` bytes from `at`, big-endian or little-endian.
  std::optional<uint32_t> uint(size_t at, size_t count, bool big_endian) const {
    if (at > bytes_.size() || bytes_.size() - at < count) {
      return std::nullopt;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) {
      v = v << 8 | bytes_[at + (big_endian ? i : count - 1 - i)];
    }
    return v;
  }
  std::optional<uint32_t> le16(size_t at) const { return uint(at, 2, false); }
  std::optional<uint32_t> be16(size_t at) const { return uint(at, 2, true); }
  std::optional<uint32_t> le32(size_t at) const { return uint(at, 4, false); }
  std::optional<uint32_t> be32(size_t at) const { return uint(at, 4, true); }

 private:
  std::span<const uint8_t> bytes_;
};

using Size = std::optional<std::pair<int64_t, int64_t>>;

Size png_size(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // libpng reads the signature and the chunks before the pixels, IHDR first.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return std::nullopt;
  }
  const Size size = std::pair<int64_t, int64_t>{image.width, image.height};
  png_image_free(&image);
  return size;
}

Size webp_size(std::span<const uint8_t> bytes) {
  int width = 0;
  int height = 0;
  if (WebPGetInfo(bytes.data(), bytes.size(), &width, &height) == 0) {
    return std::nullopt;
  }
  return std::pair<int64_t, int64_t>{width, height};
}

// The first frame header's size, markers walked as libjpeg walks them: bytes before a
// marker's 0xFF skipped, fill bytes too.
Size jpeg_size(const Bytes& b) {
  size_t at = 2;  // after the start of image
  while (at < b.size()) {
    while (b.u8(at) && *b.u8(at) != 0xFF) {
      ++at;
    }
    while (b.u8(at) && *b.u8(at) == 0xFF) {
      ++at;
    }
    const auto marker = b.u8(at++);
    if (!marker) {
      return std::nullopt;
    }
    const bool frame =
        *marker >= 0xC0 && *marker <= 0xCF && *marker != 0xC4 && *marker != 0xC8 && *marker != 0xCC;
    if (frame) {
      const auto height = b.be16(at + 3);
      const auto width = b.be16(at + 5);
      if (!height || !width) {
        return std::nullopt;
      }
      return std::pair<int64_t, int64_t>{*width, *height};
    }
    if (*marker == 0xDA || *marker == 0xD9) {
      return std::nullopt;  // the scan or the end before any frame header
    }
    if ((*marker >= 0xD0 && *marker <= 0xD8) || *marker == 0x01) {
      continue;  // markers without a length
    }
    const auto length = b.be16(at);
    if (!length || *length < 2) {
      return std::nullopt;
    }
    at += *length;
  }
  return std::nullopt;
}

// The larger of the logical screen's and the first image's sides: a loader makes room for
// either.
Size gif_size(const Bytes& b) {
  const auto screen_w = b.le16(6);
  const auto screen_h = b.le16(8);
  const auto flags = b.u8(10);
  if (!screen_w || !screen_h || !flags) {
    return std::nullopt;
  }
  size_t at = 13;
  if (*flags & 0x80) {
    at += 3u << ((*flags & 7) + 1);  // the global colour table
  }
  while (const auto block = b.u8(at)) {
    if (*block == 0x2C) {  // an image descriptor
      const auto w = b.le16(at + 5);
      const auto h = b.le16(at + 7);
      if (!w || !h) {
        return std::nullopt;
      }
      return std::pair<int64_t, int64_t>{std::max(*screen_w, *w), std::max(*screen_h, *h)};
    }
    if (*block != 0x21 || !b.u8(at + 1)) {
      return std::nullopt;  // the trailer, or no block a GIF has
    }
    at += 2;  // an extension: its label, then sub-blocks up to an empty one
    while (const auto length = b.u8(at)) {
      at += 1 + *length;
      if (*length == 0) {
        break;
      }
    }
  }
  return std::nullopt;
}

Size bmp_size(const Bytes& b) {
  const auto header = b.le32(14);
  if (!header) {
    return std::nullopt;
  }
  if (*header == 12) {  // the old header: 16-bit sides
    const auto w = b.le16(18);
    const auto h = b.le16(20);
    return w && h ? Size({*w, *h}) : std::nullopt;
  }
  const auto w = b.le32(18);
  const auto h = b.le32(22);
  if (!w || !h) {
    return std::nullopt;
  }
  // Signed; a negative height is a picture stored top row first.
  const int64_t width = static_cast<int32_t>(*w);
  const int64_t height = static_cast<int32_t>(*h);
  return std::pair<int64_t, int64_t>{width, height < 0 ? -height : height};
}

// A number of a PNM header, read as SDL2_image reads it: blanks and comments skipped.
std::optional<int64_t> pnm_number(const Bytes& b, size_t& at) {
  std::optional<uint8_t> c;
  do {
    c = b.u8(at++);
    if (c == '#') {
      while ((c = b.u8(at++)) && *c != '\r' && *c != '\n') {
      }
    }
  } while (c && std::isspace(*c));
  if (!c || !std::isdigit(*c)) {
    return std::nullopt;
  }
  int64_t n = 0;
  for (; c && std::isdigit(*c); c = b.u8(at++)) {
    if (n > INT32_MAX / 10) {
      return std::nullopt;
    }
    n = n * 10 + (*c - '0');
  }
  return n;
}

Size pnm_size(const Bytes& b) {
  size_t at = 2;
  const auto w = pnm_number(b, at);
  const auto h = w ? pnm_number(b, at) : std::nullopt;
  return w && h ? Size({*w, *h}) : std::nullopt;
}

// The first directory's width and length (the largest, should a tag come twice).
Size tiff_size(const Bytes& b) {
  const bool big_endian = b.starts_with("MM");
  const auto u16 = [&](size_t at) { return b.uint(at, 2, big_endian); };
  const auto u32 = [&](size_t at) { return b.uint(at, 4, big_endian); };
  const auto directory = u32(4);
  const auto entries = directory ? u16(*directory) : std::nullopt;
  if (!entries) {
    return std::nullopt;
  }
  constexpr uint32_t kWidthTag = 256;
  constexpr uint32_t kLengthTag = 257;
  constexpr uint32_t kShort = 3;
  constexpr uint32_t kLong = 4;
  std::optional<int64_t> width;
  std::optional<int64_t> height;
  for (uint32_t i = 0; i < *entries; ++i) {
    const size_t entry = *directory + 2 + size_t{12} * i;
    const auto tag = u16(entry);
    const auto type = u16(entry + 2);
    if (!tag || !type) {
      return std::nullopt;
    }
    if (*tag != kWidthTag && *tag != kLengthTag) {
      continue;
    }
    const auto value = *type == kShort  ? u16(entry + 8)
                       : *type == kLong ? u32(entry + 8)
                                        : std::nullopt;
    if (!value) {
      return std::nullopt;
    }
    std::optional<int64_t>& side = *tag == kWidthTag ? width : height;
    side = std::max<int64_t>(side.value_or(0), *value);
  }
  return width && height ? Size({*width, *height}) : std::nullopt;
}

Size qoi_size(const Bytes& b) {
  const auto w = b.be32(4);
  const auto h = b.be32(8);
  return w && h ? Size({*w, *h}) : std::nullopt;
}

// "<svg" within the first 4 KB, as SDL2_image tells an SVG.
bool is_svg(std::span<const uint8_t> bytes) {
  constexpr std::string_view kTag = "<svg";
  const auto head = bytes.first(std::min<size_t>(bytes.size(), 4095));
  return std::search(head.begin(), head.end(), kTag.begin(), kTag.end()) != head.end();
}

}  // namespace

std::optional<PictureHeader> read_picture_header(std::span<const uint8_t> bytes,
                                                 std::string* error) {
  const Bytes b(bytes);
  std::optional<PictureFormat> format;
  Size size;
  if (b.starts_with("\x89PNG")) {
    format = PictureFormat::kPng;
    size = png_size(bytes);
  } else if (b.starts_with("\xFF\xD8")) {
    format = PictureFormat::kJpeg;
    size = jpeg_size(b);
  } else if (b.starts_with("GIF8")) {
    format = PictureFormat::kGif;
    size = gif_size(b);
  } else if (b.starts_with("BM")) {
    format = PictureFormat::kBmp;
    size = bmp_size(b);
  } else if (b.starts_with("qoif")) {
    format = PictureFormat::kQoi;
    size = qoi_size(b);
  } else if (b.starts_with("II*\0"sv) || b.starts_with("MM\0*"sv)) {
    format = PictureFormat::kTiff;
    size = tiff_size(b);
  } else if (b.starts_with("RIFF") && bytes.size() >= 15 &&
             std::memcmp(bytes.data() + 8, "WEBPVP8", 7) == 0) {
    format = PictureFormat::kWebp;
    size = webp_size(bytes);
  } else if (b.starts_with("P") && b.u8(1) >= uint8_t{'1'} && b.u8(1) <= uint8_t{'6'}) {
    format = PictureFormat::kPnm;
    size = pnm_size(b);
  } else if (is_svg(bytes)) {
    return PictureHeader{PictureFormat::kSvg};
  }
  if (!format) {
    *error = "not a picture this tool reads (PNG, JPEG, GIF, BMP, PNM, TIFF, WebP, QOI or SVG)";
    return std::nullopt;
  }
  if (!size) {
    *error = "a picture whose header cannot be read";
    return std::nullopt;
  }
  return PictureHeader{*format, size->first, size->second};
}

}  // namespace lbm
