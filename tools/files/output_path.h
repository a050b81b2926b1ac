#pragma once
// Whether an output path may be written: its parent folders are opened one by one, from the
// root or the current folder, without following links (O_NOFOLLOW). The folder may
// ship links (`web -> ../elsewhere`), so a link among the parents is refused, not followed,
// unless it is the system's own: root's, right under the root folder (a /home that points
// elsewhere), where no issue is unpacked. Parents that do not exist yet are fine: the tool
// makes them. A relative path starts at the current folder, whatever its own path holds.

#include <filesystem>
#include <string>

namespace toolfiles {

// False with `error` set ("cannot write PATH: PART is a symbolic link") when a parent of
// `target` is a link the user's own files could hold.
bool output_parents_hold_no_link(const std::filesystem::path& target, std::string* error);

}  // namespace toolfiles
