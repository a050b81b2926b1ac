#pragma once
// A site's SHA256SUMS and a bag checked against the site's manifest.json, which
// verify_site_folder has checked against the files themselves.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/export/site_verify.h"

namespace vxexport {

// Whether `dir` holds a bag (a bagit.txt, whatever its state).
bool is_bag(const std::filesystem::path& dir);

// A bag checked as RFC 8493 says and as the export wrote it: its declaration (bagit.txt, two
// lines), bag-info.txt (its elements' form, one Payload-Oxum that is the payload's), the
// tag manifest against every tag file (which it lists all, and no payload file), nothing at
// the top but the tag files and data/, the payload manifest against the site's
// manifest.json and naming every payload file, and the site in data/ as verify_site checks
// a site.
SiteVerification verify_bag(const std::filesystem::path& dir);

// The problems of a site's SHA256SUMS against `digests`, the site's manifest.json as
// verify_site_folder read it (none when the site has no SHA256SUMS).
std::vector<std::string> verify_checksum_file(const std::filesystem::path& dir,
                                              const std::map<std::string, std::string>& digests);

}  // namespace vxexport
