#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/harness.h"
#include "tools/export/site_verify.h"
#include "tools/rig/scratch_folder.h"

namespace vxfuzz {
namespace {

namespace fs = std::filesystem;

void write_bytes(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A site of two files (see kSiteIndex and kSiteContainer in harness.h), made once.
class Site {
 public:
  Site() : folder_("vx-fuzz-site") {
    fs::create_directories(folder_.path() / "eredeti");
    write_bytes(folder_.path() / "index.html", reinterpret_cast<const uint8_t*>(kSiteIndex),
                sizeof kSiteIndex - 1);
    uint8_t container[kSiteContainerBytes];
    for (size_t i = 0; i < sizeof container; ++i) {
      container[i] = static_cast<uint8_t>(i);
    }
    write_bytes(folder_.path() / "eredeti" / "Vx#4.exe", container, sizeof container);
  }
  const fs::path& path() const { return folder_.path(); }

 private:
  rig::ScratchFolder folder_;
};

}  // namespace

void manifest_one_input(const uint8_t* data, size_t size) {
  static const Site site;
  write_bytes(site.path() / "manifest.json", data, size);
  const vxexport::SiteVerification v = vxexport::verify_site(site.path());
  require(v.files <= size, "more files counted than the manifest has bytes");
}

}  // namespace vxfuzz
