// Reads manifest.json (nlohmann's JSON parser), then every listed file through descriptors
// opened part by part without following links (site_read.h), hashing as it reads.

#include "tools/export/site_verify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "container/directory_reader.h"
#include "os/unique_fd.h"
#include "tools/export/digest.h"
#include "tools/export/member_check.h"
#include "tools/export/site_bag.h"
#include "tools/export/site_bag_check.h"
#include "tools/export/site_read.h"

namespace vxexport {
namespace {

namespace fs = std::filesystem;

using os::UniqueFd;

constexpr char kManifest[] = "manifest.json";
// A site lists one file per page, picture and tune: a manifest of more values than this is
// no site's, and is refused before it is parsed (an array of empty entries costs far more
// parsed than written).
constexpr size_t kMaxManifestValues = 200'000;
// The container a site keeps is read whole to check its members.
constexpr uint64_t kMaxContainerBytes = 1u << 30;

// Every entry below the folder, as paths relative to it; links and special files are
// listed, never followed.
void list_entries(const fs::path& dir, const std::string& prefix, std::set<std::string>& out) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = prefix + it->path().filename().string();
    std::error_code type_ec;
    if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) {
      out.insert(name + "/");  // a folder holding no listed file is a stray too
      list_entries(it->path(), name + "/", out);
    } else {
      out.insert(name);
    }
  }
}

// The manifest parsed, or why it is none: no JSON, or more values than any site's. Every
// value past the first follows a ',', '[' or ':' byte, so their count bounds the values
// before the parser builds any.
std::pair<nlohmann::json, std::string> parse_manifest(const std::string& bytes) {
  const auto values = static_cast<size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char b) { return b == ',' || b == '[' || b == ':'; }));
  if (values > kMaxManifestValues) {
    return {nlohmann::json(),
            "more than " + std::to_string(kMaxManifestValues) + " values, more than any site's"};
  }
  try {
    return {nlohmann::json::parse(bytes), {}};
  } catch (const nlohmann::json::exception& e) {
    return {nlohmann::json(), std::string("not JSON (") + e.what() + ")"};
  }
}

}  // namespace

bool plain_site_path(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos ||
      path.find('\\') != std::string_view::npos) {
    return false;
  }
  for (const std::string& part : path_parts(path)) {
    if (part.empty() || part[0] == '.') {
      return false;
    }
  }
  return true;
}

SiteVerification verify_site(const fs::path& dir) {
  if (is_bag(dir)) {
    return verify_bag(dir);
  }
  SiteVerification v = verify_site_folder(dir);
  for (std::string& problem : verify_checksum_file(dir, v.digests)) {
    v.problems.push_back(std::move(problem));
  }
  return v;
}

SiteVerification verify_site_folder(const fs::path& dir) {
  SiteVerification v;
  UniqueFd root(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) {
    v.problems.push_back(dir.string() + ": not a folder that can be read");
    return v;
  }
  std::string why;
  const auto manifest_bytes = read_list(root.get(), kManifest, &why);
  if (!manifest_bytes) {
    v.problems.push_back(std::string(kManifest) + ": " + why);
    return v;
  }
  const auto parsed = parse_manifest(*manifest_bytes);
  if (!parsed.second.empty()) {
    v.problems.push_back(std::string(kManifest) + ": " + parsed.second);
    return v;
  }
  const nlohmann::json& manifest = parsed.first;
  // A manifest of the wrong shape is a problem like any other, never a crash.
  const auto text = [](const nlohmann::json& j, const char* key) -> std::optional<std::string> {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) {
      return std::nullopt;
    }
    return j[key].get<std::string>();
  };
  const auto number = [](const nlohmann::json& j, const char* key) -> std::optional<uint64_t> {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number_unsigned()) {
      return std::nullopt;
    }
    return j[key].get<uint64_t>();
  };
  if (!manifest.is_object() || !manifest.contains("files") || !manifest["files"].is_array()) {
    v.problems.push_back(std::string(kManifest) + ": no list of files");
    return v;
  }

  v.digests[kManifest] = sha256_hex(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(manifest_bytes->data()), manifest_bytes->size()));
  std::set<std::string> listed;
  std::map<std::string, std::vector<uint8_t>> kept;  // the container, for its members
  const auto container =
      manifest.contains("container") ? text(manifest["container"], "file") : std::nullopt;
  for (const nlohmann::json& entry : manifest["files"]) {
    const auto path = text(entry, "path");
    const auto size = number(entry, "size");
    const auto sha256 = text(entry, "sha256");
    if (!path || !size || !sha256) {
      v.problems.push_back(std::string(kManifest) + ": a file without path, size or sha256");
      continue;
    }
    ++v.files;
    if (!plain_site_path(*path) || *path == kManifest || !listed.insert(*path).second) {
      v.problems.push_back(*path + ": not a name a site's file may have (or listed twice)");
      continue;
    }
    v.digests[*path] = *sha256;
    const auto fd = open_inside(root.get(), *path, &why);
    if (!fd) {
      v.problems.push_back(*path + ": " + why);
      continue;
    }
    // A file of another size is changed, whatever its bytes: it is not read. The container
    // is read even so (up to the largest a container can be), to name the members that changed.
    const bool keep = container && *container == *path;
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0) {
      v.problems.push_back(*path + ": cannot be read");
      continue;
    }
    const auto file_size = static_cast<uint64_t>(st.st_size);
    if (file_size != *size && (!keep || file_size > kMaxContainerBytes)) {
      v.problems.push_back(*path + ": changed (" + std::to_string(st.st_size) +
                           " bytes, the manifest says " + std::to_string(*size) + ")");
      continue;
    }
    const auto got = read_file(fd->get(), keep, kMaxContainerBytes);
    if (!got) {
      v.problems.push_back(*path + ": cannot be read");
    } else if (got->size != *size) {
      v.problems.push_back(*path + ": changed (" + std::to_string(got->size) +
                           " bytes, the manifest says " + std::to_string(*size) + ")");
    } else if (got->sha256 != *sha256) {
      v.problems.push_back(*path + ": changed (its SHA-256 differs from the manifest's)");
    }
    if (got && keep) {
      kept[*path] = std::move(got->bytes);
    }
  }
  std::set<std::string> present;
  list_entries(dir, "", present);
  const auto holds_listed = [&](const std::string& folder) {
    const auto next = listed.lower_bound(folder);
    return next != listed.end() && next->rfind(folder, 0) == 0;
  };
  for (const std::string& name : present) {
    const bool folder = !name.empty() && name.back() == '/';
    if (folder ? !holds_listed(name)
               : name != kManifest && name != kChecksumFile && listed.count(name) == 0) {
      v.problems.push_back(name + ": not in the manifest");
    }
  }

  // The members where the container's directory places them now, against the manifest's
  // digests: a changed container is named, and so is each damaged member in it.
  if (container && kept.count(*container) != 0 && manifest.contains("members") &&
      manifest["members"].is_array()) {
    std::vector<ListedMember> members;
    for (const nlohmann::json& m : manifest["members"]) {
      const auto name = text(m, "name");
      const auto offset = number(m, "offset");
      const auto size = number(m, "size");
      const auto sha256 = text(m, "sha256");
      if (name && offset && size && sha256) {
        members.push_back({*name, *offset, *size, *sha256});
      }  // else a member the directory could not place: nothing to check
    }
    v.members = members.size();
    for (std::string& problem : damaged_members(kept[*container], members, *container)) {
      v.problems.push_back(std::move(problem));
    }
  }
  return v;
}

}  // namespace vxexport
