#pragma once
// The site's map: what becomes of every member of an issue, learnt from the issue walk
// (rig::IssueWalk) before anything is written. Every article the contents reaches, in each
// width its links open it in, and every other article member; the pictures the links show
// and the pages that link to them; the programs the links name; the inline pictures the
// pages use; and the file each becomes in the site.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/page_record.h"
#include "tools/export/issue_view.h"
#include "tools/export/site_text.h"

namespace rig {
class IssueWalk;
struct WalkedArticle;
}  // namespace rig

namespace vxexport {

struct ArticleKey {
  std::string name;
  uint16_t width = 38;
  auto operator<=>(const ArticleKey&) const = default;
};

struct Article {
  ArticleKey key;
  std::string title;  // bytes
  std::string file;   // the HTML page
  std::string image_stem;
  size_t pages = 0;
  std::string error;  // why it could not be laid out
};

// A page of an article that links to a picture.
struct LinkingPage {
  size_t article = 0;
  size_t page = 0;  // 0-based
  auto operator<=>(const LinkingPage&) const = default;
};

struct Picture {
  std::string name;
  std::string file;  // the HTML page
  std::string image;
  int width = 0;
  int height = 0;
  uint8_t video_mode = 0;
  int colours = 0;
  std::set<LinkingPage> linked_from;
  std::string error;
};

struct MemberUse {
  std::string kind;
  std::vector<std::string> became;
  std::string note;
};

class SiteMap {
 public:
  // Follows `issue`; `program_folder` is where its programs lie (the issue's folder). What
  // could not be laid out is added to `problems` as it is met.
  SiteMap(IssueView& issue, const std::filesystem::path& program_folder,
          std::vector<std::string>& problems);

  // The page a link leads to, or empty when it leads nowhere the site has.
  std::string href_of(const shell::PageLink& link) const;

  std::vector<Article> articles;
  std::vector<Picture> pictures;
  std::map<std::string, MemberUse> uses;  // by member name
  std::set<uint8_t> pieces;               // inline pictures the pages use
  std::set<std::string> programs;         // what program links name

 private:
  void classify_resources();
  size_t article_for(const ArticleKey& key, const std::string& title);
  size_t picture_for(const std::string& name);
  void follow(rig::IssueWalk& walk, const rig::WalkedArticle* start);
  void problem(const std::string& member, const std::string& what);
  bool has_member(const std::string& name) const { return issue_.has_member(name); }

  IssueView& issue_;
  std::vector<std::string>& problems_;
  FileNames stems_;
  std::map<ArticleKey, size_t> article_index_;
  std::map<std::string, int> widths_seen_;
  std::map<std::string, size_t> picture_index_;
};

}  // namespace vxexport
