#pragma once
// Reads the header through the member stream, refuses sizes the mode table
// does not hold (before anything on screen changes), sets the picture's video mode while
// black, puts the colour map into the target palette, decodes the body straight into
// display memory and fades the picture in.

#include <string_view>

#include "picture/picture_modes.h"

namespace platform {
class Machine;
}
namespace container {
class MemberStream;
class Fatal;
}  // namespace container
namespace screen {
class Palette;
}

namespace picture {

// What the loader meets in a header that the reader shows wrongly rather than refuses, and
// how far it got, for a tool that wants to tell (`vxtool check`). The reader has none.
class PictureObserver {
 public:
  virtual ~PictureObserver() = default;
  // The header's size and planes as read, before the mode table is asked.
  virtual void header(uint16_t /*width*/, uint16_t /*height*/, uint8_t /*planes*/) {}
  // Masking 1: a mask plane follows each row, which the body decoder takes for picture data.
  virtual void mask_plane() {}
  // A compression other than 0 (stored) and 1 (ByteRun1): the body is decoded as ByteRun1.
  virtual void unknown_compression(uint8_t /*compression*/) {}
  // The header ("BMHD"), the colour map ("CMAP"), then the body ("BODY") found, with where
  // the chunk's data starts (behind its tag and length) in the member: the search runs on
  // past the member's end into the rest of the container, where a tool may want to say so.
  virtual void chunk(std::string_view /*tag*/, uint32_t /*data_offset*/) {}
};

class PictureLoader {
 public:
  PictureLoader(platform::Machine& machine, container::MemberStream& stream,
                screen::Palette& palette, container::Fatal& fatal,
                PictureObserver* observer = nullptr);

  // Ends the program with kMsgFileError (missing member, missing chunk, body cut short) or
  // kMsgUnknownLbm (a size the mode table does not hold).
  void load(std::string_view name);

  // The reading half of load() alone: the header (refused sizes end the program as in
  // load), the mode set, the colour map into the target palette and the body into display
  // memory; no fades, no attribute registers. The benchmark and the fuzz harness use it.
  void decode(std::string_view name);

  // The geometry of the last picture loaded.
  const PictureGeometry& geometry() const { return geometry_; }

 private:
  const PictureMode& read_header(std::string_view name);
  void read_colour_map();
  void read_body();

  platform::Machine& machine_;
  container::MemberStream& stream_;
  screen::Palette& palette_;
  container::Fatal& fatal_;
  PictureObserver* observer_;
  PictureGeometry geometry_;
  BodyCoding coding_ = BodyCoding::kByteRun1;
};

}  // namespace picture
