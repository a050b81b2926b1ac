#pragma once
// Names as DOS finds them on a disk copied to a case-sensitive file system. DOS knows one
// case, so "VX#4.EXE" copied from a DOS disk must still be found as "Vx#4.exe":
//  - the entry of exactly that name, when there is one (of any kind, a link included);
//  - else an entry whose name differs only in the case of the letters A-Z;
//  - when several differ only in case, the first of them in byte order of their names, so
//    that the choice never depends on the order in which the folder lists its entries.
// The one rule for every name looked up in an issue's folder: the reader's files
// (DosFiles::resolve, and through it the programs its links run), the issue walk's program
// links that vxtool check judges (rig::IssueWalk::program), the programs the exporter
// copies into the site, the container `vxtool export` is given a folder of, and the shelf's
// test of a folder for an issue.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// True when `a` and `b` are equal with the letters a-z taken as A-Z (other bytes as they are).
bool same_dos_name(std::string_view a, std::string_view b);

// The entry of `folder` that DOS would find for `name` (one component, no separators), or
// nothing when there is none.
std::optional<std::filesystem::path> find_dos_name(const std::filesystem::path& folder,
                                                   std::string_view name);

}  // namespace platform
