#include "tools/export/site_map.h"

#include <memory>
#include <optional>

#include "article/fonts.h"
#include "music/music.h"
#include "screen/screen.h"
#include "shell/reader.h"
#include "tools/rig/engine_error.h"
#include "tools/rig/issue_walk.h"

namespace vxexport {
namespace {

bool ends_with_txt(std::string_view name) {
  if (name.size() < 4) {
    return false;
  }
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) {
    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return tail == ".TXT";
}

}  // namespace

void SiteMap::classify_resources() {
  const std::pair<const char*, const char*> known[] = {
      {article::kFontMember, "fonts"}, {screen::kInlinePicturesMember, "inline pictures"},
      {screen::kPanelMember, "panel"}, {music::kDriverMember, "music driver"},
      {music::kModuleMember, "music"},
  };
  for (const auto& [name, kind] : known) {
    if (has_member(name)) {
      uses[name].kind = kind;
    }
  }
  if (has_member(article::kFontMember)) {
    uses[article::kFontMember].note = "drawn into every page image";
  }
  if (has_member(screen::kPanelMember)) {
    uses[screen::kPanelMember].note = "the reader's panel; not part of the pages";
  }
  if (has_member(music::kDriverMember)) {
    uses[music::kDriverMember].note = "the reader's own driver renders the music";
  }
}

// The file an article link leads to, made when first met; an article the reader could
// not load is told as it is met.
size_t SiteMap::article_for(const ArticleKey& key, const std::string& title) {
  const auto found = article_index_.find(key);
  if (found != article_index_.end()) {
    return found->second;
  }
  Article a;
  a.key = key;
  a.title = title;
  const bool contents = key.name == shell::kContentsName && key.width == 38;
  if (contents) {
    a.file = "index.html";
    a.image_stem = "index";
  } else {
    std::string stem = stems_.stem_for(
        key.name + (widths_seen_[key.name]++ ? "-" + std::to_string(key.width) : ""));
    a.file = "article-" + stem + ".html";
    a.image_stem = "article-" + stem;
  }
  a.error = issue_.load_error(key.name);
  if (!a.error.empty()) {
    problem(key.name, "not laid out: " + a.error);
  }
  articles.push_back(std::move(a));
  article_index_[key] = articles.size() - 1;
  return articles.size() - 1;
}

size_t SiteMap::picture_for(const std::string& name) {
  const auto found = picture_index_.find(name);
  if (found != picture_index_.end()) {
    return found->second;
  }
  Picture p;
  p.name = name;
  const std::string stem = stems_.stem_for(name);
  p.file = "picture-" + stem + ".html";
  p.image = "picture-" + stem + ".png";
  pictures.push_back(std::move(p));
  picture_index_[name] = pictures.size() - 1;
  return pictures.size() - 1;
}

// Every article the walk reaches from `start`, its links made into articles, pictures and
// programs.
void SiteMap::follow(rig::IssueWalk& walk, const rig::WalkedArticle* start) {
  rig::IssueWalk::ArticleHooks hooks;
  // The articles the reader can open: the walk also lays out those it cannot load (64 KB
  // and more), whose links the reader never shows.
  const auto opened = [&](const rig::WalkedArticle& a) -> std::optional<size_t> {
    const auto found = article_index_.find({a.name, a.width});
    if (found == article_index_.end() || !articles[found->second].error.empty()) {
      return std::nullopt;
    }
    return found->second;
  };
  // Each page of an article counted, with the inline pictures it shows.
  hooks.page = [&](const rig::WalkedArticle& a, const shell::PageRecord& page) {
    const std::optional<size_t> article = opened(a);
    if (!article) {
      return;
    }
    ++articles[*article].pages;
    for (const shell::PageLine& line : page.lines) {
      for (const shell::PagePicture& picture : line.pictures) {
        pieces.insert(picture.piece);
      }
    }
  };
  hooks.link = [&](const rig::WalkedArticle& from, const shell::PageRecord& page, uint16_t,
                   const shell::PageLink& link) {
    if (!opened(from)) {
      return;
    }
    if (link.kind == shell::LinkKind::kProgram) {
      programs.insert(link.target);
    } else if (link.kind == shell::LinkKind::kArticle) {
      article_for({link.target, link.column_width}, link.title);
    } else {
      const size_t p = picture_for(link.target);
      pictures[p].linked_from.insert({article_index_.at({from.name, from.width}), page.page});
    }
  };
  if (start == nullptr) {
    walk.follow_articles(hooks);
  } else {
    walk.follow_from(*start, hooks);
  }
}

SiteMap::SiteMap(IssueView& issue, const std::filesystem::path& program_folder,
                 std::vector<std::string>& problems)
    : issue_(issue), problems_(problems) {
  classify_resources();
  rig::IssueWalk walk(issue_.bytes(), program_folder);
  article_for({shell::kContentsName, 38}, shell::kInitialTitle);
  follow(walk, nullptr);
  // Every other member that is no resource, picture or program is an article the links
  // do not reach: two columns, its name as the title. An empty one shows nothing.
  for (const MemberEntry& m : issue_.members()) {
    if (uses.count(m.name) != 0 || picture_index_.count(m.name) != 0 ||
        widths_seen_.count(m.name) != 0) {
      continue;
    }
    if (m.size == 0) {
      uses[m.name] = {"other", {}, "empty; not exported"};
      continue;
    }
    const auto bytes = issue_.member_bytes(m.name);
    const std::string head =
        bytes ? std::string(bytes->begin(), bytes->begin() + std::min<size_t>(4, bytes->size()))
              : "";
    if (head == "FORM") {
      picture_for(m.name);
    } else if (head.substr(0, 2) == "MZ" && !ends_with_txt(m.name)) {
      uses[m.name] = {"program", {}, "not exported: programs are never run from the site"};
    } else {
      const rig::WalkedArticle start{m.name, 38, m.name.substr(0, 38)};
      article_for({start.name, start.width}, start.title);
      follow(walk, &start);
    }
  }
  for (const Article& a : articles) {
    uses[a.key.name].kind = "article";  // what it became is listed in the manifest
  }
}

std::string SiteMap::href_of(const shell::PageLink& link) const {
  if (link.kind == shell::LinkKind::kArticle) {
    const auto found = article_index_.find({link.target, link.column_width});
    if (found != article_index_.end() && articles[found->second].error.empty()) {
      return articles[found->second].file;
    }
  } else if (link.kind == shell::LinkKind::kPicture) {
    const auto found = picture_index_.find(link.target);
    if (found != picture_index_.end() && pictures[found->second].error.empty()) {
      return pictures[found->second].file;
    }
  }
  return "";
}

void SiteMap::problem(const std::string& member, const std::string& what) {
  problems_.push_back(utf8_from_bytes(member) + ": " + what);
}

}  // namespace vxexport
