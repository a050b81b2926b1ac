#pragma once
// The body decoder: reads the picture body from the member stream (ByteRun1, or rows as they
// stand) and writes it straight into display memory, row by row and (in the planar modes)
// plane by plane.

#include "picture/picture_modes.h"

namespace platform {
class Machine;
}
namespace container {
class MemberStream;
class Fatal;
}  // namespace container

namespace picture {

// Decodes rows until the write offset reaches the frame's size. The offset is 16-bit and
// wraps at 64 KB, so every write stays inside display memory. A body that runs past the end
// of the container file ends the program with kMsgFileError.
void decode_body(container::MemberStream& stream, platform::Machine& machine,
                 const PictureGeometry& geometry, BodyCoding coding, container::Fatal& fatal);

}  // namespace picture
