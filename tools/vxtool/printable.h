#pragma once
// Names and texts taken from a container, made safe to print: a container is untrusted and
// must not be able to send control sequences (retitle, clear or recolour the terminal).

#include <string>
#include <string_view>

namespace vxtool {

// Printable ASCII stays as it is; a backslash becomes "\\" and every other byte (control
// bytes, DEL, 80h-FFh) "\xHH", so the result is unambiguous and plain ASCII.
std::string printable(std::string_view bytes);

}  // namespace vxtool
