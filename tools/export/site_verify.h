#pragma once
// `vxtool verify-site DIR`: an exported site checked against its manifest.json, as an archive
// would check it years later. Every file the manifest lists must be there, a plain file
// (never a link), of its size and SHA-256; nothing else may be in the folder; the original
// container's members must have the size and SHA-256 the manifest gives at their offsets.
// The manifest is read as untrusted data: a listed path with "..", a leading dot, an empty
// part or anything outside the folder is a problem, never a file opened.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vxexport {

struct SiteVerification {
  std::vector<std::string> problems;  // one line each: what is wrong, with the file's path
  size_t files = 0;                   // files the manifest lists
  size_t members = 0;                 // members of the container checked
  // The SHA-256 of every file the manifest lists, as it lists it, and of manifest.json's
  // own bytes: what SHA256SUMS and a bag's manifest must say, read from the one manifest.
  std::map<std::string, std::string> digests;
};

// A bag (bagit.txt at the top) is checked as a bag, the site in its data/ folder; a site's
// SHA256SUMS, when it has one, against its manifest.
SiteVerification verify_site(const std::filesystem::path& dir);

// The site in `dir` against its manifest.json alone.
SiteVerification verify_site_folder(const std::filesystem::path& dir);

// Whether `path` ("name" or "folder/name") is one a site may hold: parts separated by '/',
// none empty, none starting with '.', no NUL or '\'.
bool plain_site_path(std::string_view path);

}  // namespace vxexport
