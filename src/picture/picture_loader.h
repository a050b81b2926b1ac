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

class PictureLoader {
 public:
  PictureLoader(platform::Machine& machine, container::MemberStream& stream,
                screen::Palette& palette, container::Fatal& fatal);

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
  PictureGeometry geometry_;
  BodyCoding coding_ = BodyCoding::kByteRun1;
};

}  // namespace picture
