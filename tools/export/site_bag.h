#pragma once
// What a library's preservation tools read beside our own manifest: a checksum file that
// `sha256sum -c` checks (SHA256SUMS, in every plain site), and the site wrapped as a BagIt
// package (bagit.txt, bag-info.txt, manifest-sha256.txt and tagmanifest-sha256.txt around the
// site in data/). Both are written from the digests the site's folder recorded as it wrote
// each file (and checked by site_bag_check.h).

#include <string>
#include <string_view>
#include <vector>

#include "tools/export/site_bag_info.h"
#include "tools/export/site_directory.h"

namespace vxexport {

inline constexpr char kChecksumFile[] = "SHA256SUMS";
inline constexpr char kBagDeclaration[] = "bagit.txt";
inline constexpr char kBagInfo[] = "bag-info.txt";
inline constexpr char kBagManifest[] = "manifest-sha256.txt";
inline constexpr char kBagTagManifest[] = "tagmanifest-sha256.txt";
inline constexpr char kBagPayload[] = "data";

// `files` as lines `sha256sum -c` reads ("HASH  PATH"; a path with a backslash or a line
// break in the escaped form it reads too).
std::string checksum_lines(const std::vector<SiteFile>& files);

// What bag-info.txt says besides the payload's size (Payload-Oxum, Bag-Size).
struct BagInfo {
  std::string title;  // the title, unless `given` has a Title
  std::string date;   // YYYY-MM-DD: the day the bag was made (Bagging-Date)
  std::string tool;   // the exporter and its version (Bag-Software-Agent)
  // The user's elements, in order, each one refused_bag_info accepts.
  std::vector<BagInfoElement> given;
};

// Writes the bag's tag files into `bag` for `payload`, the files of the site written into
// its data/ folder (paths relative to data/). Returns how many files it wrote. Throws
// std::runtime_error as SiteDirectory::write does.
size_t write_bag_tags(SiteDirectory& bag, const std::vector<SiteFile>& payload,
                      const BagInfo& info);

}  // namespace vxexport
