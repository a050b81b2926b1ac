// The checksum file and the bag's tag files, written from the site folder's record of what
// it wrote.

#include "tools/export/site_bag.h"

#include <utility>

#include "tools/export/digest.h"

namespace vxexport {
namespace {

std::string gnu_escaped(std::string_view path, bool* escaped) {
  std::string out;
  *escaped = false;
  for (const char c : path) {
    if (c == '\\') {
      out += "\\\\";
      *escaped = true;
    } else if (c == '\n') {
      out += "\\n";
      *escaped = true;
    } else if (c == '\r') {
      out += "\\r";
      *escaped = true;
    } else {
      out += c;
    }
  }
  return out;
}

// A path in a bag's manifest: '%', CR and LF percent-encoded, all else as it is.
std::string bag_path(std::string_view path) {
  std::string out;
  for (const char c : path) {
    out += c == '%' ? "%25" : c == '\n' ? "%0A" : c == '\r' ? "%0D" : std::string(1, c);
  }
  return out;
}
std::string sha256_of(std::string_view bytes) {
  Sha256 digest;
  digest.add(bytes);
  return digest.hex();
}

}  // namespace

std::string checksum_lines(const std::vector<SiteFile>& files) {
  std::string text;
  for (const SiteFile& f : files) {
    bool escaped = false;
    const std::string path = gnu_escaped(f.path, &escaped);
    text += (escaped ? "\\" : "") + f.sha256 + "  " + path + "\n";
  }
  return text;
}

size_t write_bag_tags(SiteDirectory& bag, const std::vector<SiteFile>& payload,
                      const BagInfo& info) {
  const std::string declaration = "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n";
  uint64_t octets = 0;
  std::string manifest;
  for (const SiteFile& f : payload) {
    octets += f.size;
    manifest += f.sha256 + " " + std::string(kBagPayload) + "/" + bag_path(f.path) + "\n";
  }
  const auto given = [&](const char* label) {
    for (const BagInfoElement& e : info.given) {
      if (same_label(e.label, label)) {
        return true;
      }
    }
    return false;
  };
  // The title on one line: nothing else from the container reaches bag-info.txt.
  std::string title = info.title;
  for (char& c : title) {
    c = (c == '\n' || c == '\r') ? ' ' : c;
  }
  std::vector<BagInfoElement> elements;
  if (!given(kBagTitle)) {
    elements.push_back({kBagTitle, title});
  }
  if (!given(kExternalDescription)) {
    elements.push_back({kExternalDescription,
                        title + " as a static website: every page as an image and as text, the "
                                "pictures, the music, a search page and the original issue in "
                                "data/eredeti."});
  }
  elements.insert(elements.end(), info.given.begin(), info.given.end());
  if (!info.date.empty()) {
    elements.push_back({kBaggingDate, info.date});
  }
  elements.push_back({kBagSize, bag_size_text(octets)});
  elements.push_back({kPayloadOxum, std::to_string(octets) + "." + std::to_string(payload.size())});
  elements.push_back({kBagSoftwareAgent, info.tool});
  const std::string about = bag_info_text(elements);
  bag.write(kBagDeclaration, declaration);
  bag.write(kBagInfo, about);
  bag.write(kBagManifest, manifest);
  std::string tags;
  for (const auto& [name, text] :
       {std::pair<const char*, const std::string&>{kBagDeclaration, declaration},
        {kBagInfo, about},
        {kBagManifest, manifest}}) {
    tags += sha256_of(text) + " " + name + "\n";
  }
  bag.write(kBagTagManifest, tags);
  return 4;
}

}  // namespace vxexport
