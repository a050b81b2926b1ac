// The checksum file and the bag: written from the site folder's record of what it wrote,
// read back through descriptors that never follow a link, every line as untrusted text.

#include "tools/export/site_bag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "os/unique_fd.h"
#include "tools/export/digest.h"

namespace vxexport {
namespace {

namespace fs = std::filesystem;

constexpr char kSiteManifest[] = "manifest.json";
constexpr size_t kMaxListBytes = 64u << 20;

// --- Writing ------------------------------------------------------------------------------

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

// --- Reading ------------------------------------------------------------------------------

// The plain file `name` right below the folder `root`, read whole (at most `limit` bytes),
// never through a link; nothing, with `why`, when it is missing, no plain file or too large.
std::optional<std::string> read_top_file(int root, const char* name, std::string* why) {
  os::UniqueFd fd(::openat(root, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    *why = errno == ENOENT ? "missing" : "not a plain file";
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a plain file";
    return std::nullopt;
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      *why = "cannot be read";
      return std::nullopt;
    }
    if (n == 0) {
      return bytes;
    }
    if (bytes.size() + static_cast<size_t>(n) > kMaxListBytes) {
      *why = "too large";
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!line.empty()) {
      lines.push_back(line);
    }
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return lines;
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

// Every file the site's manifest.json lists, with its SHA-256, and manifest.json itself with
// the SHA-256 of its bytes; nothing, with `why`, when it cannot be read as a manifest.
std::optional<std::map<std::string, std::string>> site_digests(int site, std::string* why) {
  const auto bytes = read_top_file(site, kSiteManifest, why);
  if (!bytes) {
    return std::nullopt;
  }
  std::map<std::string, std::string> digests;
  digests[kSiteManifest] = sha256_hex(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  const nlohmann::json manifest = nlohmann::json::parse(*bytes, nullptr, false);
  if (!manifest.is_object() || !manifest.contains("files") || !manifest["files"].is_array()) {
    *why = "no list of files";
    return std::nullopt;
  }
  for (const nlohmann::json& f : manifest["files"]) {
    if (f.is_object() && f.contains("path") && f["path"].is_string() && f.contains("sha256") &&
        f["sha256"].is_string()) {
      digests[f["path"].get<std::string>()] = lower(f["sha256"].get<std::string>());
    }
  }
  return digests;
}

// One list of digests (`list`, lines read by `entry`) against the digests it must give.
template <typename Entry>
void check_list(const std::string& list, std::string_view text,
                const std::map<std::string, std::string>& expected, Entry entry,
                std::vector<std::string>& problems) {
  std::set<std::string> seen;
  for (const std::string_view line : lines_of(text)) {
    std::string path;
    std::string digest;
    if (!entry(line, &digest, &path)) {
      problems.push_back(list + ": a line that is not a digest and a path");
      continue;
    }
    if (!seen.insert(path).second) {
      problems.push_back(list + ": " + path + " listed twice");
      continue;
    }
    const auto found = expected.find(path);
    if (found == expected.end()) {
      problems.push_back(list + ": " + path + " is not a file of the site");
    } else if (lower(digest) != found->second) {
      problems.push_back(list + ": " + path + ": its SHA-256 differs from the file's");
    }
  }
  for (const auto& [path, digest] : expected) {
    if (seen.count(path) == 0) {
      problems.push_back(list + ": " + path + " is not listed");
    }
  }
}

// A line `sha256sum` writes: "HASH  PATH" or "HASH *PATH", escaped when it starts with '\'.
bool checksum_entry(std::string_view line, std::string* digest, std::string* path) {
  const bool escaped = !line.empty() && line.front() == '\\';
  if (escaped) {
    line.remove_prefix(1);
  }
  if (line.size() < 67 || !hex_digest(line.substr(0, 64)) || line[64] != ' ' ||
      (line[65] != ' ' && line[65] != '*')) {
    return false;
  }
  *digest = std::string(line.substr(0, 64));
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

// A line of a bag's manifest: "HASH" blanks "PATH", the path percent-encoded.
bool bag_entry(std::string_view line, std::string* digest, std::string* path) {
  if (line.size() < 66 || !hex_digest(line.substr(0, 64)) ||
      (line[64] != ' ' && line[64] != '\t')) {
    return false;
  }
  *digest = std::string(line.substr(0, 64));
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
  // Values on one line each: nothing from the container reaches them but the title, whose
  // line breaks become blanks.
  std::string title = info.title;
  for (char& c : title) {
    c = (c == '\n' || c == '\r') ? ' ' : c;
  }
  std::string about = "Title: " + title + "\n";
  if (!info.date.empty()) {
    about += "Bagging-Date: " + info.date + "\n";
  }
  about += "Bag-Software-Agent: " + info.tool + "\n" + "External-Description: " + title +
           " as a static website: every page as an image and as text, the pictures, the "
           "music, a search page and the original issue in data/eredeti.\n" +
           "Payload-Oxum: " + std::to_string(octets) + "." + std::to_string(payload.size()) + "\n";
  bag.write(kBagDeclaration, declaration);
  bag.write(kBagInfo, about);
  bag.write(kBagManifest, manifest);
  std::string tags;
  for (const auto& [name, text] :
       {std::pair<const char*, const std::string&>{kBagDeclaration, declaration},
        {kBagInfo, about},
        {kBagManifest, manifest}}) {
    tags += sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                text.size())) +
            " " + name + "\n";
  }
  bag.write(kBagTagManifest, tags);
  return 4;
}

bool is_bag(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(dir / kBagDeclaration, ec));
}

std::vector<std::string> verify_checksum_file(const fs::path& dir) {
  std::vector<std::string> problems;
  os::UniqueFd root(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) {
    return problems;  // verify_site says so
  }
  std::string why;
  const auto text = read_top_file(root.get(), kChecksumFile, &why);
  if (!text) {
    if (why != "missing") {
      problems.push_back(std::string(kChecksumFile) + ": " + why);
    }
    return problems;
  }
  const auto digests = site_digests(root.get(), &why);
  if (!digests) {
    return problems;  // verify_site says what is wrong with the manifest
  }
  check_list(kChecksumFile, *text, *digests, checksum_entry, problems);
  return problems;
}

SiteVerification verify_bag(const fs::path& dir) {
  SiteVerification v;
  os::UniqueFd root(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) {
    v.problems.push_back(dir.string() + ": not a folder that can be read");
    return v;
  }
  std::string why;
  const auto declaration = read_top_file(root.get(), kBagDeclaration, &why);
  if (!declaration) {
    v.problems.push_back(std::string(kBagDeclaration) + ": " + why);
  } else if (declaration->rfind("BagIt-Version: ", 0) != 0 ||
             declaration->find("\nTag-File-Character-Encoding: UTF-8") == std::string::npos) {
    v.problems.push_back(std::string(kBagDeclaration) + ": not a BagIt declaration");
  }

  // The tag files against the tag manifest.
  std::map<std::string, std::string> tags;
  for (const char* name : {kBagDeclaration, kBagInfo, kBagManifest}) {
    if (const auto bytes = read_top_file(root.get(), name, &why)) {
      tags[name] = sha256_hex(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    } else if (name != std::string_view(kBagDeclaration)) {
      v.problems.push_back(std::string(name) + ": " + why);
    }
  }
  if (const auto text = read_top_file(root.get(), kBagTagManifest, &why)) {
    check_list(kBagTagManifest, *text, tags, bag_entry, v.problems);
  } else {
    v.problems.push_back(std::string(kBagTagManifest) + ": " + why);
  }

  // Nothing at the top but the tag files and the payload's folder.
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool payload = name == kBagPayload && it->is_directory(ec) && !it->is_symlink(ec);
    if (!payload && name != kBagTagManifest && tags.count(name) == 0) {
      v.problems.push_back(name + ": not part of the bag");
    }
  }

  // The site in data/ (a plain folder, never a link out of the bag), and the payload
  // manifest against the site's own.
  os::UniqueFd payload(
      ::openat(root.get(), kBagPayload, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (payload.get() < 0) {
    v.problems.push_back(std::string(kBagPayload) + ": " +
                         (errno == ENOENT ? "missing" : "not a plain folder"));
    return v;
  }
  SiteVerification site = verify_site_folder(dir / kBagPayload);
  for (const std::string& p : site.problems) {
    v.problems.push_back(std::string(kBagPayload) + "/" + p);
  }
  v.files = site.files;
  v.members = site.members;
  const auto text = read_top_file(root.get(), kBagManifest, &why);
  if (text) {
    if (const auto digests = site_digests(payload.get(), &why)) {
      std::map<std::string, std::string> in_bag;
      for (const auto& [path, digest] : *digests) {
        in_bag[std::string(kBagPayload) + "/" + path] = digest;
      }
      check_list(kBagManifest, *text, in_bag, bag_entry, v.problems);
    }
  }
  return v;
}

}  // namespace vxexport
