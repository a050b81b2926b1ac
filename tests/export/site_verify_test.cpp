// An exported site against its manifest: whole, and with each way a site can go wrong in an
// archive (a changed byte, a lost file, a stray one, a link, a member changed with its
// container's hash made to match, a manifest that tries to name files outside).

#include "tools/export/site_verify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "support/demo_issue.h"
#include "support/test_machine.h"
#include "tools/export/digest.h"
#include "tools/export/issue_view.h"
#include "tools/export/site_directory.h"
#include "tools/export/site_export.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every match of `pattern` in the manifest replaced by `with`.
void edit_manifest(const fs::path& site, const std::string& pattern, const std::string& with) {
  const fs::path manifest = site / "manifest.json";
  const std::string text = read_text(manifest);
  const std::string edited = std::regex_replace(text, std::regex(pattern), with);
  ASSERT_NE(edited, text) << pattern;
  write_text(manifest, edited);
}

void flip_byte(const fs::path& file, size_t at) {
  std::string bytes = read_text(file);
  ASSERT_LT(at, bytes.size());
  bytes[at] = static_cast<char>(bytes[at] ^ 1);
  write_text(file, bytes);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) {
    s += line + "\n";
  }
  return s;
}

class SiteVerify : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    exported_ = new vxtest::TempDir;
    vxexport::IssueView issue(vxtest::demo_issue_dir() / "Vx#4.exe");
    vxexport::SiteDirectory site(exported_->path() / "site");
    vxexport::ExportOptions options;
    options.original_folder = vxtest::demo_issue_dir();
    const vxexport::ExportResult result = vxexport::export_site(issue, site, options);
    ASSERT_TRUE(result.problems.empty()) << result.problems.front();
  }
  static void TearDownTestSuite() {
    delete exported_;
    exported_ = nullptr;
  }
  // A copy of the exported site to spoil.
  fs::path copy() {
    const fs::path to = dir_.path() / "site";
    fs::copy(exported_->path() / "site", to, fs::copy_options::recursive);
    return to;
  }

  static vxtest::TempDir* exported_;
  vxtest::TempDir dir_;
};

vxtest::TempDir* SiteVerify::exported_ = nullptr;

TEST_F(SiteVerify, TheExportedSiteIsWhatItsManifestSays) {
  const vxexport::SiteVerification v = vxexport::verify_site(exported_->path() / "site");
  EXPECT_TRUE(v.problems.empty()) << joined(v.problems);
  EXPECT_GT(v.files, 40u);
  EXPECT_GT(v.members, 10u);
}

TEST_F(SiteVerify, EveryWayASiteGoesWrongIsNamed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* expected;  // a line of the problems
  };
  const Case cases[] = {
      {"one changed byte", [](const fs::path& s) { flip_byte(s / "index-1.png", 100); },
       "index-1.png: changed (its SHA-256 differs from the manifest's)"},
      {"a shorter file", [](const fs::path& s) { write_text(s / "style.css", "body{}"); },
       "style.css: changed (6 bytes, the manifest says"},
      {"a lost file", [](const fs::path& s) { fs::remove(s / "search.js"); }, "search.js: missing"},
      {"a stray file", [](const fs::path& s) { write_text(s / "notes.txt", "mine"); },
       "notes.txt: not in the manifest"},
      {"a link in a file's place",
       [](const fs::path& s) {
         fs::remove(s / "search.js");
         fs::create_symlink("/etc/passwd", s / "search.js");
       },
       "search.js: not a plain file"},
      {"a member changed, the container's hash made to match",
       [](const fs::path& s) {
         const fs::path container = s / "eredeti" / "Vx#4.exe";
         const std::string before = read_text(container);
         flip_byte(container, before.size() - 10);  // inside the last member
         const std::string after = read_text(container);
         const auto hash = [](const std::string& b) {
           return vxexport::sha256_hex(
               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
         };
         edit_manifest(s, hash(before), hash(after));
       },
       // PIC13.LBM is the demo issue's last member.
       "eredeti/Vx#4.exe: member PIC13.LBM is damaged (its bytes differ from the manifest's)"},
      {"a manifest naming a file outside",
       [](const fs::path& s) {
         edit_manifest(s, "\"path\":\"style.css\"", "\"path\":\"../../etc/passwd\"");
       },
       "../../etc/passwd: not a name a site's file may have"},
      {"a manifest that is no JSON",
       [](const fs::path& s) { write_text(s / "manifest.json", "{\"files\": ["); },
       "manifest.json: not JSON"},
      {"a member whose offset and size wrap past 2^64",
       [](const fs::path& s) {
         edit_manifest(s, "\"offset\":[0-9]+(,\"sha256\":\"[0-9a-f]+\"),\"size\":[0-9]+",
                       "\"offset\":16$1,\"size\":18446744073709551600");
       },
       "the manifest at 16 (18446744073709551600 bytes)"},
      {"a listed file of another size, vast and sparse (never read)",
       [](const fs::path& s) { fs::resize_file(s / "style.css", uint64_t{1} << 40); },
       "style.css: changed (1099511627776 bytes, the manifest says"},
      {"a manifest larger than any site's",
       [](const fs::path& s) {
         write_text(s / "manifest.json", "{\"files\":[]}" + std::string(5 << 20, ' '));
       },
       "manifest.json: larger than any site's"},
      {"a manifest of a million empty entries",
       [](const fs::path& s) {
         std::string many = "{\"files\":[{}";
         for (int i = 0; i < 1'000'000; ++i) {
           many += ",{}";
         }
         write_text(s / "manifest.json", many + "]}");
       },
       "more than any site's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path site = copy();
    c.spoil(site);
    const vxexport::SiteVerification v = vxexport::verify_site(site);
    EXPECT_NE(joined(v.problems).find(c.expected), std::string::npos) << joined(v.problems);
    fs::remove_all(site);
  }
}

TEST(plain_site_path, FolderAndNameOnlyInside) {
  for (const char* good : {"index.html", "eredeti/Vx#4.exe", "eredeti/HELLO"}) {
    EXPECT_TRUE(vxexport::plain_site_path(good)) << good;
  }
  for (const char* bad :
       {"", "/etc/passwd", "../x", "a/../b", ".hidden", "a/.b", "a//b", "a/", "a\\b"}) {
    EXPECT_FALSE(vxexport::plain_site_path(bad)) << bad;
  }
}

}  // namespace
