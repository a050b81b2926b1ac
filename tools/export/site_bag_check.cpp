// A site's checksum file and a bag read back as untrusted text: every file through
// descriptors that never follow a link (site_read.h), every list within its bound.

#include "tools/export/site_bag_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <utility>

#include "codepage/codepage.h"
#include "os/unique_fd.h"
#include "tools/export/site_bag.h"
#include "tools/export/site_bag_info.h"
#include "tools/export/site_read.h"

namespace vxexport {
namespace {

namespace fs = std::filesystem;

std::string bag_path_decoded(std::string_view path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    const std::string_view code = path.substr(i, 3);
    if (code == "%25" || code == "%0A" || code == "%0a" || code == "%0D" || code == "%0d") {
      out += code == "%25" ? '%' : (code[2] == 'A' || code[2] == 'a') ? '\n' : '\r';
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}
// Each non-empty line of `text`, with its number. A bag's tag file ends a line at LF, CR or
// CRLF; SHA256SUMS at LF alone (a CR before it dropped, as an editor may leave it): a CR
// inside a line belongs to a name that an older sha256sum did not escape.
template <typename Line>
void for_each_line(std::string_view text, bool bag_lines, Line line_fn) {
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find_first_of(bag_lines ? "\r\n" : "\n");
    std::string_view line = text.substr(0, end);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (bag_lines && end != std::string_view::npos && text.substr(end, 2) == "\r\n") {
      ++next;
    }
    if (!bag_lines && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!line.empty()) {
      line_fn(line, number);
    }
    text.remove_prefix(next);
  }
}

bool hex_digest(std::string_view s) {
  if (s.size() != 64) {
    return false;
  }
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return s;
}

// A line `sha256sum` writes: "HASH  PATH" or "HASH *PATH", escaped when it starts with '\'
// ("\\", "\n" and "\r" in the path).
bool checksum_entry(std::string_view line, std::string* digest, std::string* path) {
  const bool escaped = !line.empty() && line.front() == '\\';
  if (escaped) {
    line.remove_prefix(1);
  }
  if (line.size() < 67 || !hex_digest(line.substr(0, 64)) || line[64] != ' ' ||
      (line[65] != ' ' && line[65] != '*')) {
    return false;
  }
  *digest = lower(std::string(line.substr(0, 64)));
  const std::string_view name = line.substr(66);
  path->clear();
  for (size_t i = 0; i < name.size(); ++i) {
    if (escaped && name[i] == '\\' && i + 1 < name.size()) {
      const char next = name[++i];
      *path += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      *path += name[i];
    }
  }
  return true;
}

// A line of a bag's manifest: "HASH", blanks, "PATH", the path percent-encoded.
bool bag_entry(std::string_view line, std::string* digest, std::string* path) {
  if (line.size() < 66 || !hex_digest(line.substr(0, 64)) ||
      (line[64] != ' ' && line[64] != '\t')) {
    return false;
  }
  *digest = lower(std::string(line.substr(0, 64)));
  std::string_view rest = line.substr(64);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
    rest.remove_prefix(1);
  }
  if (rest.empty()) {
    return false;
  }
  *path = bag_path_decoded(rest);
  return true;
}

// The entries of the list `name` (lines read by `entry`), each path once. Lines that are no
// entry are told in one problem, however many there are, so that a list of junk costs no
// more than its bytes.
template <typename Entry>
std::vector<std::pair<std::string, std::string>> list_entries(const std::string& name,
                                                              std::string_view text, bool bag,
                                                              Entry entry,
                                                              std::vector<std::string>& problems) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::set<std::string> seen;
  size_t junk = 0;
  size_t first_junk = 0;
  for_each_line(text, bag, [&](std::string_view line, size_t number) {
    std::string path;
    std::string digest;
    if (!entry(line, &digest, &path)) {
      first_junk = junk++ == 0 ? number : first_junk;
    } else if (!seen.insert(path).second) {
      problems.push_back(name + ": " + path + " listed twice");
    } else {
      entries.emplace_back(std::move(path), std::move(digest));
    }
  });
  if (junk > 0) {
    problems.push_back(name + ": " +
                       (junk == 1 ? "line " + std::to_string(first_junk) + " is"
                                  : std::to_string(junk) + " lines are") +
                       " not a digest and a path" +
                       (junk == 1 ? "" : " (the first: line " + std::to_string(first_junk) + ")"));
  }
  return entries;
}

// A list's entries against the digests it must give, each of them.
void check_entries(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& entries,
                   const std::map<std::string, std::string>& expected,
                   std::vector<std::string>& problems) {
  std::set<std::string> listed;
  for (const auto& [path, digest] : entries) {
    listed.insert(path);
    const auto found = expected.find(path);
    if (found == expected.end()) {
      problems.push_back(name + ": " + path + " is not a file of the site");
    } else if (digest != lower(found->second)) {
      problems.push_back(name + ": " + path + ": its SHA-256 differs from the file's");
    }
  }
  for (const auto& [path, digest] : expected) {
    if (listed.count(path) == 0) {
      problems.push_back(name + ": " + path + " is not listed");
    }
  }
}

// What a tag file the RFC describes must be as text: UTF-8 without a byte-order mark, every
// line ended.
void check_tag_text(const std::string& name, std::string_view text,
                    std::vector<std::string>& problems) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    problems.push_back(name + ": starts with a byte-order mark");
  }
  for (size_t i = 0; i < text.size();) {
    if (!codepage::decode_utf8(text, i)) {
      problems.push_back(name + ": not UTF-8");
      break;
    }
  }
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
    problems.push_back(name + ": its last line is not ended by a line break");
  }
}

// The elements of the tag file `name`, or a problem saying why it has none.
std::optional<std::vector<BagInfoElement>> elements_of(const std::string& name,
                                                       std::string_view text,
                                                       std::vector<std::string>& problems) {
  std::string error;
  auto elements = parse_bag_info(text, &error);
  if (!elements) {
    problems.push_back(name + ": " + error);
  }
  return elements;
}

// bagit.txt: exactly "BagIt-Version: 1.0" and "Tag-File-Character-Encoding: UTF-8", in
// this order.
void check_declaration(std::string_view text, std::vector<std::string>& problems) {
  const std::string name = kBagDeclaration;
  const auto elements = elements_of(name, text, problems);
  if (!elements) {
    return;
  }
  if (elements->size() != 2 || (*elements)[0].label != "BagIt-Version" ||
      (*elements)[1].label != "Tag-File-Character-Encoding") {
    problems.push_back(name + ": not the two lines BagIt-Version and Tag-File-Character-Encoding");
    return;
  }
  if ((*elements)[0].value != "1.0") {
    problems.push_back(name + ": BagIt-Version " + (*elements)[0].value +
                       ", where verify-site reads 1.0");
  }
  if (!same_label((*elements)[1].value, "UTF-8")) {
    problems.push_back(name + ": Tag-File-Character-Encoding " + (*elements)[1].value +
                       ", where the tag files are UTF-8");
  }
}

bool digits(std::string_view s) {
  return !s.empty() && s.size() <= 19 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The payload as it is: its files' octets and their count ("OCTETS.FILES"), every entry
// below data/ that is no folder counted, none followed.
std::string payload_oxum(const fs::path& payload) {
  uint64_t octets = 0;
  uint64_t streams = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(payload, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    const fs::file_status status = it->symlink_status(type_ec);
    if (fs::is_directory(status)) {
      continue;
    }
    ++streams;
    if (fs::is_regular_file(status)) {
      octets += it->file_size(type_ec);
    }
  }
  return std::to_string(octets) + "." + std::to_string(streams);
}

// bag-info.txt: elements of the form the RFC gives, at most one Payload-Oxum, which is the
// payload's, and a Bagging-Date of the form YYYY-MM-DD.
void check_bag_info(std::string_view text, const fs::path& payload,
                    std::vector<std::string>& problems) {
  const std::string name = kBagInfo;
  const auto elements = elements_of(name, text, problems);
  if (!elements) {
    return;
  }
  std::vector<std::string> oxums;
  for (const BagInfoElement& e : *elements) {
    if (same_label(e.label, kPayloadOxum)) {
      oxums.push_back(e.value);
    }
    const std::string_view date = e.value;
    if (same_label(e.label, kBaggingDate) &&
        !(date.size() == 10 && digits(date.substr(0, 4)) && date[4] == '-' &&
          digits(date.substr(5, 2)) && date[7] == '-' && digits(date.substr(8, 2)))) {
      problems.push_back(name + ": " + kBaggingDate + " '" + e.value + "' is not YYYY-MM-DD");
    }
  }
  if (oxums.size() > 1) {
    problems.push_back(name + ": " + kPayloadOxum + " is given " + std::to_string(oxums.size()) +
                       " times");
  } else if (oxums.size() == 1) {
    const std::string_view oxum = oxums.front();
    const size_t dot = oxum.find('.');
    if (dot == std::string_view::npos || !digits(oxum.substr(0, dot)) ||
        !digits(oxum.substr(dot + 1))) {
      problems.push_back(name + ": " + kPayloadOxum + " '" + oxums.front() +
                         "' is not OCTETS.FILES");
    } else if (const std::string actual = payload_oxum(payload); actual != oxum) {
      problems.push_back(name + ": " + kPayloadOxum + " " + oxums.front() +
                         ", where the payload is " + actual);
    }
  }
}

// Whether `name` is a manifest of the bag's (a payload or tag manifest of any algorithm).
bool any_manifest(const std::string& name) {
  return (name.rfind("manifest-", 0) == 0 || name.rfind("tagmanifest-", 0) == 0) &&
         name.size() > 4 && name.substr(name.size() - 4) == ".txt";
}
}  // namespace

bool is_bag(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(dir / kBagDeclaration, ec));
}

std::vector<std::string> verify_checksum_file(const fs::path& dir,
                                              const std::map<std::string, std::string>& digests) {
  std::vector<std::string> problems;
  os::UniqueFd root(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0 || digests.empty()) {
    return problems;  // verify_site_folder says what is wrong with the folder or its manifest
  }
  std::string why;
  const auto text = read_list(root.get(), kChecksumFile, &why);
  if (!text) {
    if (why != "missing") {
      problems.push_back(std::string(kChecksumFile) + ": " + why);
    }
    return problems;
  }
  check_entries(kChecksumFile, list_entries(kChecksumFile, *text, false, checksum_entry, problems),
                digests, problems);
  return problems;
}

SiteVerification verify_bag(const fs::path& dir) {
  SiteVerification v;
  os::UniqueFd root(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) {
    v.problems.push_back(dir.string() + ": not a folder that can be read");
    return v;
  }
  std::vector<std::string>& problems = v.problems;
  const auto read_tag = [&](const char* name) {
    std::string why;
    auto text = read_list(root.get(), name, &why);
    if (text) {
      check_tag_text(name, *text, problems);
    } else {
      problems.push_back(std::string(name) + ": " + why);
    }
    return text;
  };
  if (const auto declaration = read_tag(kBagDeclaration)) {
    check_declaration(*declaration, problems);
  }
  if (const auto about = read_tag(kBagInfo)) {
    check_bag_info(*about, dir / kBagPayload, problems);
  }
  const auto manifest = read_tag(kBagManifest);

  // Every tag file against the tag manifest, which lists them all and no payload file.
  std::set<std::string> tag_tops;  // what the listed tag files stand in at the top
  const auto tag_manifest = read_tag(kBagTagManifest);
  if (tag_manifest) {
    const std::string name = kBagTagManifest;
    for (const auto& [path, digest] :
         list_entries(name, *tag_manifest, true, bag_entry, problems)) {
      if (path.rfind(std::string(kBagPayload) + "/", 0) == 0) {
        problems.push_back(name + ": " + path + " is a payload file");
        continue;
      }
      if (!plain_site_path(path) || path == kBagTagManifest) {
        problems.push_back(name + ": " + path + " is not a tag file a bag may have");
        continue;
      }
      tag_tops.insert(path_parts(path).front());
      std::string why;
      const auto fd = open_inside(root.get(), path, &why);
      const auto got = fd ? read_file(fd->get(), false, 0) : std::nullopt;
      if (!got) {
        problems.push_back(name + ": " + path + ": " + (fd ? "cannot be read" : why));
      } else if (got->sha256 != digest) {
        problems.push_back(name + ": " + path + ": its SHA-256 differs from the file's");
      }
    }
  }

  // Nothing at the top but the tag files the tag manifest lists and the payload's folder.
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == kBagPayload || name == kBagTagManifest) {
      continue;
    }
    if (any_manifest(name) && name != kBagManifest) {
      problems.push_back(name + ": a manifest verify-site does not check (it checks " +
                         kBagManifest + " and " + kBagTagManifest + ")");
    } else if (tag_manifest && tag_tops.count(name) == 0) {  // else already told
      problems.push_back(
          name + ": not part of the bag" +
          (it->is_regular_file(ec) ? " (not in " + std::string(kBagTagManifest) + ")" : ""));
    }
  }

  // The site in data/ (a plain folder, never a link out of the bag), and the payload
  // manifest against the site's own.
  os::UniqueFd payload(
      ::openat(root.get(), kBagPayload, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (payload.get() < 0) {
    problems.push_back(std::string(kBagPayload) + ": " +
                       (errno == ENOENT ? "missing" : "not a plain folder"));
    return v;
  }
  SiteVerification site = verify_site_folder(dir / kBagPayload);
  for (const std::string& p : site.problems) {
    problems.push_back(std::string(kBagPayload) + "/" + p);
  }
  v.files = site.files;
  v.members = site.members;
  if (manifest && !site.digests.empty()) {
    std::map<std::string, std::string> in_bag;
    for (const auto& [path, digest] : site.digests) {
      in_bag[std::string(kBagPayload) + "/" + path] = digest;
    }
    // Every payload file, the site's checksum file too when one stands in data/.
    std::string why;
    if (const auto fd = open_inside(payload.get(), kChecksumFile, &why)) {
      if (const auto got = read_file(fd->get(), false, 0)) {
        in_bag[std::string(kBagPayload) + "/" + kChecksumFile] = got->sha256;
      }
    }
    check_entries(kBagManifest, list_entries(kBagManifest, *manifest, true, bag_entry, problems),
                  in_bag, problems);
  }
  return v;
}

}  // namespace vxexport
