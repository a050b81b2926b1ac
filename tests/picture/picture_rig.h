#pragma once
// A headless machine with the loader's collaborators, and small IFF builders for the
// picture tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "container/container.h"
#include "container/member_stream.h"
#include "engine_error.h"
#include "picture/picture_loader.h"
#include "screen/palette.h"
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

// The loader and what it stands on, over a headless machine in a temporary folder.
struct LoaderRig {
  TestMachine tm;
  rig::ThrowingFatal fatal;
  container::Container container{tm.machine, fatal};
  container::MemberStream stream{tm.machine, container, fatal};
  screen::Palette palette{tm.machine};
  picture::PictureLoader loader{tm.machine, stream, palette, fatal};

  // Writes the container with these members and loads `name`; returns the message the
  // program ended with, or -1 when the load returned.
  int load(const std::vector<container::MemberData>& members, const std::string& name) {
    tm.write_container(members);
    try {
      loader.load(name);
    } catch (const rig::EngineError& e) {
      return e.message();
    }
    return -1;
  }
  platform::VgaMemory& vga() { return tm.machine.vga().memory(); }
};

}  // namespace vxtest
