#pragma once
// The picture sizes the loader accepts and the video mode each one selects. A picture is
// accepted only when width, height and planes equal one entry exactly; entries are tried
// in table order.

#include <array>
#include <cstdint>

namespace picture {

struct PictureMode {
  uint16_t width;
  uint16_t height;
  uint8_t planes;
  uint8_t video_mode;
};

inline constexpr std::array<PictureMode, 4> kPictureModeTable = {{
    {320, 200, 4, 0x0D},  // 320 x 200, 16 colours, planar
    {640, 350, 4, 0x10},  // 640 x 350, 16 colours, planar
    {640, 480, 4, 0x12},  // 640 x 480, 16 colours, planar
    {320, 200, 8, 0x13},  // 320 x 200, 256 colours, one byte per pixel
}};

constexpr const PictureMode* find_picture_mode(uint16_t width, uint16_t height, uint8_t planes) {
  for (const PictureMode& m : kPictureModeTable) {
    if (m.width == width && m.height == height && m.planes == planes) {
      return &m;
    }
  }
  return nullptr;
}

// How the body's rows are stored, from the BMHD's compression byte: 1 is ByteRun1, the
// only one the format's own pictures use; 0 is rows as they stand, which several other
// writers save. Any other value is decoded as ByteRun1, as every body once was.
enum class BodyCoding : uint8_t { kStored = 0, kByteRun1 = 1 };

constexpr BodyCoding body_coding(uint8_t compression) {
  return compression == 0 ? BodyCoding::kStored : BodyCoding::kByteRun1;
}

// The BMHD's bytes after the tag and length: the number of planes, then the masking and
// compression bytes.
inline constexpr uint32_t kBmhdPlanesOffset = 8;
inline constexpr uint32_t kBmhdMaskingOffset = 9;
inline constexpr uint32_t kBmhdCompressionOffset = 10;
inline constexpr uint8_t kMaskPlane = 1;  // masking 1: a mask plane follows each row's planes

// Where the body goes: bytes per row (of one plane, or of the whole row in 256 colours) and
// the bytes of one frame, both 16-bit as the loader keeps them.
struct PictureGeometry {
  uint16_t row_bytes = 0;
  uint16_t frame_bytes = 0;
  uint8_t planes = 0;
};

constexpr PictureGeometry geometry_of(const PictureMode& m) {
  const uint16_t row = m.planes == 8 ? m.width : static_cast<uint16_t>(m.width / 8);
  return {row, static_cast<uint16_t>(row * m.height), m.planes};
}

}  // namespace picture
