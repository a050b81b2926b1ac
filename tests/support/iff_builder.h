#pragma once
// Small IFF pictures built in the tests: the chunks by hand, so that every field (and every
// fault) is the test's to choose.

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace vxtest {

inline void put_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  put_u16(out, v >> 16);
  put_u16(out, v & 0xFFFF);
}
inline void put_chunk(std::vector<uint8_t>& out, const std::string& tag,
                      const std::vector<uint8_t>& data) {
  out.insert(out.end(), tag.begin(), tag.end());
  put_u32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// The parts of a hand-made picture; empty `cmap` or `body` leave the chunk out.
struct RawPicture {
  uint16_t width = 320;
  uint16_t height = 200;
  uint8_t planes = 4;
  std::vector<uint8_t> cmap;
  std::vector<uint8_t> extra;  // chunk bytes between CMAP and BODY, as given
  std::vector<uint8_t> body;
  uint8_t compression = 1;  // the BMHD's: 1 ByteRun1, 0 rows as they stand
  uint8_t masking = 0;
};

inline std::vector<uint8_t> build_picture(const RawPicture& p) {
  std::vector<uint8_t> inner = bytes_of(p.planes == 8 ? "PBM " : "ILBM");
  std::vector<uint8_t> bmhd;
  put_u16(bmhd, p.width);
  put_u16(bmhd, p.height);
  put_u32(bmhd, 0);
  bmhd.insert(bmhd.end(), {p.planes, p.masking, p.compression, 0, 0, 0, 1, 1});
  put_u16(bmhd, p.width);
  put_u16(bmhd, p.height);
  put_chunk(inner, "BMHD", bmhd);
  if (!p.cmap.empty()) {
    put_chunk(inner, "CMAP", p.cmap);
  }
  inner.insert(inner.end(), p.extra.begin(), p.extra.end());
  if (!p.body.empty()) {
    put_chunk(inner, "BODY", p.body);
  }
  std::vector<uint8_t> out = bytes_of("FORM");
  put_u32(out, static_cast<uint32_t>(inner.size()));
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

// A body that fills every row segment with one repeat run per 128 bytes of `value`.
inline std::vector<uint8_t> solid_body(uint16_t row_bytes, uint16_t segments, uint8_t value) {
  std::vector<uint8_t> out;
  for (uint32_t s = 0; s < segments; ++s) {
    for (uint32_t left = row_bytes; left > 0;) {
      const uint32_t n = left < 128 ? left : 128;
      if (n == 1) {
        out.insert(out.end(), {0x00, value});
      } else {
        out.insert(out.end(), {static_cast<uint8_t>(257 - n), value});
      }
      left -= n;
    }
  }
  return out;
}

// A body of rows as they stand: every row segment `value`.
inline std::vector<uint8_t> stored_body(uint16_t row_bytes, uint16_t segments, uint8_t value) {
  return std::vector<uint8_t>(static_cast<size_t>(row_bytes) * segments, value);
}

// A whole picture: `planes` 4 gives an ILBM of width x height, 8 a PBM; every pixel has
// value `colour`, packed by ByteRun1; the palette entry i is (4i, 4i, 4i) mod 256.
inline std::vector<uint8_t> make_picture(uint16_t width, uint16_t height, uint8_t planes,
                                         uint8_t colour) {
  RawPicture p;
  p.width = width;
  p.height = height;
  p.planes = planes;
  for (int i = 0; i < (1 << planes); ++i) {
    p.cmap.insert(p.cmap.end(), 3, static_cast<uint8_t>(i * 4));
  }
  const uint16_t row_bytes = planes == 8 ? width : static_cast<uint16_t>(width / 8);
  const uint16_t segments = planes == 8 ? 1 : 4;
  for (int y = 0; y < height; ++y) {
    for (int k = 0; k < segments; ++k) {
      const uint8_t value =
          planes == 8 ? colour : static_cast<uint8_t>(((colour >> k) & 1) ? 0xFF : 0x00);
      const std::vector<uint8_t> row = solid_body(row_bytes, 1, value);
      p.body.insert(p.body.end(), row.begin(), row.end());
    }
  }
  return build_picture(p);
}

}  // namespace vxtest
