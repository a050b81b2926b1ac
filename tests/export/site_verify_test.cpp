// An exported site against its manifest: whole, and with each way a site can go wrong in an
// archive (a changed byte, a lost file, a stray one, a link, a member changed with its
// container's hash made to match, a manifest that tries to name files outside).

#include "tools/export/site_verify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <span>
#include <string>

#include "support/demo_issue.h"
#include "support/test_machine.h"
#include "tools/export/digest.h"
#include "tools/export/issue_view.h"
#include "tools/export/site_bag.h"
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

// One way an export goes wrong: what is done to a copy, and a line of the problems it gives.
struct Spoiled {
  const char* name;
  std::function<void(const fs::path&)> spoil;
  const char* expected;
};

// The demo issue exported once per suite, as a site or as a bag (the site in data/, the tag
// files around it), and a copy of it to spoil in each test.
template <bool kBag>
class ExportedOnce : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    exported_ = new vxtest::TempDir;
    vxexport::IssueView issue(vxtest::demo_issue_dir() / "Vx#4.exe");
    vxexport::SiteDirectory site(kBag ? exported() / vxexport::kBagPayload : exported());
    vxexport::ExportOptions options;
    options.original_folder = vxtest::demo_issue_dir();
    options.checksum_file = !kBag;
    const vxexport::ExportResult result = vxexport::export_site(issue, site, options);
    ASSERT_TRUE(result.problems.empty()) << result.problems.front();
    if (kBag) {
      vxexport::SiteDirectory top(exported());
      vxexport::write_bag_tags(
          top, site.files(), {"Vellaxo #4", "2026-12-14", "vxtool test", {{"Contact-Name", "A"}}});
    }
  }
  static void TearDownTestSuite() {
    delete exported_;
    exported_ = nullptr;
  }
  static fs::path exported() { return exported_->path() / "site"; }
  // A copy of the export to spoil.
  fs::path copy() {
    const fs::path to = dir_.path() / "site";
    fs::copy(exported(), to, fs::copy_options::recursive);
    return to;
  }

  // Each case done to a copy of the export, and named by verify-site.
  void expect_each_named(std::span<const Spoiled> cases) {
    for (const Spoiled& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path spoiled = copy();
      c.spoil(spoiled);
      const vxexport::SiteVerification v = vxexport::verify_site(spoiled);
      EXPECT_NE(joined(v.problems).find(c.expected), std::string::npos) << joined(v.problems);
      fs::remove_all(spoiled);
    }
  }

  static inline vxtest::TempDir* exported_ = nullptr;
  vxtest::TempDir dir_;
};

using SiteVerify = ExportedOnce<false>;

TEST_F(SiteVerify, TheExportedSiteIsWhatItsManifestSays) {
  const vxexport::SiteVerification v = vxexport::verify_site(exported());
  EXPECT_TRUE(v.problems.empty()) << joined(v.problems);
  EXPECT_GT(v.files, 40u);
  EXPECT_GT(v.members, 10u);
}

TEST_F(SiteVerify, EveryWayASiteGoesWrongIsNamed) {
  const Spoiled cases[] = {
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
      {"a checksum file of 64 MB of junk lines (refused unread)",
       [](const fs::path& s) { write_text(s / "SHA256SUMS", std::string(64 << 20, '\n')); },
       "SHA256SUMS: larger than any site's (67108864 bytes)"},
      {"a checksum file of junk lines, told once",
       [](const fs::path& s) {
         std::string junk;
         for (int i = 0; i < 1'000'000; ++i) {
           junk += "x\n";
         }
         write_text(s / "SHA256SUMS", junk);
       },
       "SHA256SUMS: 1000000 lines are not a digest and a path (the first: line 1)"},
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
  expect_each_named(cases);
}

// The site as a bag, with the tag manifest made to match a tag file changed on purpose: what
// the RFC asks of the tag files is checked on its own, not only their digests.
using BagVerify = ExportedOnce<true>;

// The tag manifest written again for the tag files as they are now.
void retag(const fs::path& bag) {
  std::string tags;
  for (const char* name : {"bagit.txt", "bag-info.txt", "manifest-sha256.txt"}) {
    const std::string bytes = read_text(bag / name);
    tags += vxexport::sha256_hex(std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) +
            " " + name + "\n";
  }
  write_text(bag / "tagmanifest-sha256.txt", tags);
}

// `from` replaced by `to` in the bag's file `name`, the tag manifest made to match.
void edit_tag(const fs::path& bag, const char* name, const std::string& from,
              const std::string& to) {
  const std::string text = read_text(bag / name);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  write_text(bag / name, text.substr(0, at) + to + text.substr(at + from.size()));
  retag(bag);
}

TEST_F(BagVerify, TheExportedBagIsWhole) {
  const vxexport::SiteVerification v = vxexport::verify_site(exported());
  EXPECT_TRUE(v.problems.empty()) << joined(v.problems);
  EXPECT_GT(v.files, 40u);
}

TEST_F(BagVerify, EveryWayABagGoesWrongIsNamed) {
  const Spoiled cases[] = {
      {"a wrong Payload-Oxum, the tag manifest made to match",
       [](const fs::path& b) { edit_tag(b, "bag-info.txt", "Payload-Oxum: ", "Payload-Oxum: 1"); },
       "bag-info.txt: Payload-Oxum 1"},
      {"Payload-Oxum twice",
       [](const fs::path& b) {
         edit_tag(b, "bag-info.txt", "Payload-Oxum: ", "Payload-Oxum: 1.1\nPayload-Oxum: ");
       },
       "bag-info.txt: Payload-Oxum is given 2 times"},
      {"a Payload-Oxum that is no count",
       [](const fs::path& b) { edit_tag(b, "bag-info.txt", "Payload-Oxum: ", "Payload-Oxum: x"); },
       "is not OCTETS.FILES"},
      {"a bag-info line that is no element",
       [](const fs::path& b) { edit_tag(b, "bag-info.txt", "Contact-Name: A", "Contact-Name A"); },
       "bag-info.txt: line 3 is not \"Label: value\""},
      {"a bag-info file whose last line is not ended",
       [](const fs::path& b) {
         const std::string text = read_text(b / "bag-info.txt");
         write_text(b / "bag-info.txt", text.substr(0, text.size() - 1));
         retag(b);
       },
       "bag-info.txt: its last line is not ended by a line break"},
      {"a declaration of another version",
       [](const fs::path& b) { edit_tag(b, "bagit.txt", "1.0", "0.97"); },
       "bagit.txt: BagIt-Version 0.97, where verify-site reads 1.0"},
      {"a declaration of three lines",
       [](const fs::path& b) { edit_tag(b, "bagit.txt", "UTF-8\n", "UTF-8\nMore: yes\n"); },
       "bagit.txt: not the two lines BagIt-Version and Tag-File-Character-Encoding"},
      {"a declaration with a byte-order mark",
       [](const fs::path& b) {
         edit_tag(b, "bagit.txt", "BagIt",
                  "\xEF\xBB\xBF"
                  "BagIt");
       },
       "bagit.txt: starts with a byte-order mark"},
      {"a changed tag file, the tag manifest not",
       [](const fs::path& b) {
         std::ofstream(b / "bag-info.txt", std::ios::app) << "Contact-Email: a@b\n";
       },
       "tagmanifest-sha256.txt: bag-info.txt: its SHA-256 differs from the file's"},
      {"a tag file the tag manifest leaves out",
       [](const fs::path& b) {
         const std::string tags = read_text(b / "tagmanifest-sha256.txt");
         write_text(b / "tagmanifest-sha256.txt", tags.substr(0, tags.find('\n') + 1));
       },
       "bag-info.txt: not part of the bag (not in tagmanifest-sha256.txt)"},
      {"a payload file in the tag manifest",
       [](const fs::path& b) {
         std::ofstream(b / "tagmanifest-sha256.txt", std::ios::app)
             << std::string(64, '0') << " data/style.css\n";
       },
       "tagmanifest-sha256.txt: data/style.css is a payload file"},
      {"a payload file the payload manifest leaves out",
       [](const fs::path& b) { write_text(b / "data" / "SHA256SUMS", "mine\n"); },
       "manifest-sha256.txt: data/SHA256SUMS is not listed"},
      {"a manifest of another algorithm",
       [](const fs::path& b) { write_text(b / "manifest-md5.txt", ""); },
       "manifest-md5.txt: a manifest verify-site does not check"},
      {"a tag manifest of 64 MB of junk (refused unread)",
       [](const fs::path& b) {
         write_text(b / "tagmanifest-sha256.txt", std::string(64 << 20, 'x'));
       },
       "tagmanifest-sha256.txt: larger than any site's"},
  };
  expect_each_named(cases);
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
