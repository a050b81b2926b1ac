#include "psf.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "bdf.h"
#include "codepage/codepage.h"
#include "os/regular_file.h"

namespace kit {

namespace {

constexpr uint32_t kPsf2Magic = 0x864AB572;
// A font file unpacked: far more than any font of 512 glyphs of 32 x 32 pixels with its
// table, far less than what a crafted stream would unpack to.
constexpr size_t kMaxFontFileBytes = 4 * 1024 * 1024;

// A gzip file's bytes unpacked (its members one after the other); false for a damaged
// stream or one that unpacks to more than kMaxFontFileBytes.
bool gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) {
    return false;
  }
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  uint8_t chunk[16384];
  int status = Z_OK;
  while (status != Z_STREAM_END || z.avail_in > 0) {
    if (status == Z_STREAM_END) {
      // Another member may follow; anything else behind the stream is ignored, as gzip does.
      if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B) {
        break;
      }
      if (inflateReset(&z) != Z_OK) {
        status = Z_DATA_ERROR;
        break;
      }
    }
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      break;
    }
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (out.size() > kMaxFontFileBytes || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
      status = Z_DATA_ERROR;  // too large, or the stream ends early
      break;
    }
  }
  inflateEnd(&z);
  return status == Z_STREAM_END;
}
constexpr uint32_t kPsf2HasTable = 1;
constexpr uint8_t kPsf1Mode512 = 1;
constexpr uint8_t kPsf1ModeHasTable = 2;
constexpr uint8_t kPsf1ModeSeq = 4;

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
         static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

bool set_glyphs(BitmapFont& font, const std::vector<uint8_t>& d, size_t at, size_t count,
                size_t glyph_bytes, std::string* error) {
  if (font.width <= 0 || font.height <= 0 || glyph_bytes != size_t(font.height) * font.row_bytes ||
      at + count * glyph_bytes > d.size()) {
    *error = "the glyph data does not fit the file";
    return false;
  }
  for (size_t g = 0; g < count; ++g) {
    const auto first = d.begin() + static_cast<std::ptrdiff_t>(at + g * glyph_bytes);
    font.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(glyph_bytes));
  }
  return true;
}

}  // namespace

const std::vector<uint8_t>* BitmapFont::glyph_for(char32_t cp) const {
  const auto it = by_code_point.find(cp);
  return it == by_code_point.end() ? nullptr : &glyphs[static_cast<size_t>(it->second)];
}

std::optional<BitmapFont> parse_psf(const std::vector<uint8_t>& d, std::string* error) {
  BitmapFont font;
  if (d.size() >= 32 && le32(d, 0) == kPsf2Magic) {
    const uint32_t header = le32(d, 8);
    const uint32_t flags = le32(d, 12);
    const uint32_t count = le32(d, 16);
    const uint32_t glyph_bytes = le32(d, 20);
    font.height = static_cast<int>(le32(d, 24));
    font.width = static_cast<int>(le32(d, 28));
    font.row_bytes = (font.width + 7) / 8;
    if (count > 65536 || font.height > 256 || font.width > 256 ||
        !set_glyphs(font, d, header, count, glyph_bytes, error)) {
      *error = error->empty() ? "implausible header" : *error;
      return std::nullopt;
    }
    if (flags & kPsf2HasTable) {
      // Per glyph: UTF-8 code points, optional sequences after FEh, ended by FFh.
      size_t at = header + size_t(count) * glyph_bytes;
      for (uint32_t g = 0; g < count && at < d.size(); ++g) {
        bool in_sequence = false;
        while (at < d.size() && d[at] != 0xFF) {
          if (d[at] == 0xFE) {
            in_sequence = true;
            ++at;
            continue;
          }
          const std::string_view table(reinterpret_cast<const char*>(d.data()), d.size());
          const auto cp = codepage::decode_utf8(table, at);
          if (cp && !in_sequence) {
            font.by_code_point.emplace(*cp, static_cast<int>(g));
          }
        }
        ++at;
      }
    }
    return font;
  }
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const uint8_t mode = d[2];
    const size_t count = (mode & kPsf1Mode512) ? 512 : 256;
    font.width = 8;
    font.height = d[3];
    font.row_bytes = 1;
    if (!set_glyphs(font, d, 4, count, d[3], error)) {
      return std::nullopt;
    }
    if (mode & (kPsf1ModeHasTable | kPsf1ModeSeq)) {
      // Per glyph: u16 code points, sequences after FFFEh, ended by FFFFh.
      size_t at = 4 + count * d[3];
      for (size_t g = 0; g < count && at + 1 < d.size(); ++g) {
        bool in_sequence = false;
        for (; at + 1 < d.size(); at += 2) {
          const uint16_t v = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
          if (v == 0xFFFF) {
            at += 2;
            break;
          }
          if (v == 0xFFFE) {
            in_sequence = true;
          } else if (!in_sequence) {
            font.by_code_point.emplace(v, static_cast<int>(g));
          }
        }
      }
    }
    return font;
  }
  *error = "not a PC Screen Font";
  return std::nullopt;
}

std::optional<BitmapFont> read_font(const std::filesystem::path& path, std::string* error) {
  std::string reason;
  auto file = os::read_regular_file(path, os::kMaxInputFileBytes, &reason);
  if (!file) {
    *error = "cannot read " + path.string() + ": " + reason;
    return std::nullopt;
  }
  std::vector<uint8_t> data;
  if (file->size() >= 2 && (*file)[0] == 0x1F && (*file)[1] == 0x8B) {
    if (!gunzip(*file, data)) {
      *error = "cannot read " + path.string() +
               ": a damaged gzip stream, or one that unpacks "
               "to more than " +
               std::to_string(kMaxFontFileBytes) + " bytes";
      return std::nullopt;
    }
  } else {
    data = std::move(*file);
  }
  static constexpr char kBdfStart[] = "STARTFONT";
  const bool bdf = data.size() >= 9 && std::equal(kBdfStart, kBdfStart + 9, data.begin());
  auto font = bdf ? parse_bdf(data, error) : parse_psf(data, error);
  if (!font) {
    *error = path.string() + ": " + *error;
  }
  return font;
}

}  // namespace kit
