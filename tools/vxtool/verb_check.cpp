// `vxtool check` (and `verify --deep`): everything `verify` checks, then every member as the
// reader will use it. Each problem is one line, "CONTAINER: MEMBER: where: what".

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "article/fonts.h"
#include "article/text_format.h"
#include "music/driver/module.h"
#include "music/music.h"
#include "picture/pictures.h"
#include "platform/dos/dos_files.h"
#include "screen/screen.h"
#include "shell/messages.h"
#include "shell/reader.h"
#include "tools/files/container_file.h"
#include "tools/kit/font_layout.h"
#include "tools/kit/pieces.h"
#include "tools/rig/engine_error.h"
#include "tools/rig/issue_walk.h"
#include "tools/vxtool/article_markup.h"
#include "tools/vxtool/article_walk.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/failure_text.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace drv = music::driver;

constexpr uint32_t kWholeMemberLimit = 0xFFFF;  // members loaded whole fit one 64 KB block
// One pass of the module is played for at most this long at the driver's default rate: a
// song that jumps back for ever is still met whole.
constexpr uint64_t kMaxPassSamples = uint64_t{30} * 60 * music::driver::kDefaultRateHz;

// "the reader stops with "MESSAGE"", the message as the reader prints it.
std::string stops_with(uint8_t message) {
  return "the reader stops with \"" + shell::message_text(message) + "\"";
}

class Checker {
 public:
  Checker(const std::string& container, toolfiles::ContainerFile file, rig::IssueWalk& walk)
      : container_(container), file_(std::move(file)), walk_(walk) {}

  // Member names and link targets come from the container: printed escaped.
  void problem(const std::string& member, const std::string& text) {
    std::printf("%s: %s: %s\n", container_.c_str(), printable(member).c_str(),
                printable(text).c_str());
    ++problems_;
  }
  int problems() const { return problems_; }

  const Bytes* member(const std::string& name) {
    auto it = members_.find(name);
    if (it != members_.end()) {
      return it->second ? &*it->second : nullptr;
    }
    std::string error;
    std::optional<Bytes> bytes;
    if (const auto span = file_.member(name, &error)) {
      bytes.emplace(span->begin(), span->end());
    }
    auto& kept = members_.emplace(name, std::move(bytes)).first->second;
    return kept ? &*kept : nullptr;
  }

  // The member, or a problem saying it is needed and missing.
  const Bytes* needed(const std::string& name, const std::string& why) {
    const Bytes* m = member(name);
    if (!m) {
      problem(name, "missing; " + why);
    }
    return m;
  }

  void whole_member_size(const std::string& name, const Bytes& m) {
    if (m.size() > kWholeMemberLimit) {
      problem(name, std::to_string(m.size()) + " bytes; the reader loads it whole and " +
                        stops_with(container::kMsgOutOfSegment) + " above 65,535");
    }
  }

  void fonts(const Bytes& m) {
    if (m.size() != kit::kFontFileBytes) {
      problem(article::kFontMember, std::to_string(m.size()) + " bytes, not " +
                                        std::to_string(kit::kFontFileBytes) +
                                        " (two fonts of 256 glyphs)");
    }
  }

  void panel(const Bytes& m) {
    std::string error;
    if (!kit::drawing_from_menu_pic(m, &error)) {
      problem(screen::kPanelMember, error);
    }
  }

  // The inline pictures' sizes, or nothing (a problem) when the file is damaged.
  std::vector<kit::Piece> inline_pictures(const Bytes& m) {
    std::string error;
    auto pieces = kit::read_piece_file(m, kit::kInlinePlanes, &error);
    if (!pieces) {
      problem(screen::kInlinePicturesMember, error);
      return {};
    }
    return *pieces;
  }

  // The picture through the engine's loader, which tells its size, what it shows wrongly and
  // where it found each chunk. The loader's search runs on past the member's end into the
  // rest of the container; a member without its own chunks is damaged, whatever lies behind.
  void picture(const std::string& name, const std::string& linked_from) {
    const Bytes* m = member(name);
    if (!m) {
      problem(linked_from, "picture link to " + name + ", which is not in the container");
      return;
    }
    const rig::PictureReport r = walk_.picture(name);
    const std::optional<uint32_t> header = r.chunk_inside("BMHD", m->size());
    if (!header || *header + picture::kBmhdPlanesOffset >= m->size() || !r.header_read) {
      problem(name, "no BMHD chunk: " + stops_with(container::kMsgFileError));
      return;
    }
    if (picture::find_picture_mode(r.width, r.height, r.planes) == nullptr) {
      problem(name, std::to_string(r.width) + " x " + std::to_string(r.height) + " with " +
                        std::to_string(r.planes) +
                        " planes: " + stops_with(container::kMsgUnknownLbm) +
                        " (it shows 320 x 200 with 4 or 8 planes, 640 x 350 and 640 x 480 with 4)");
      return;
    }
    if (*header + picture::kBmhdCompressionOffset < m->size()) {
      if (r.mask_plane) {
        problem(name,
                "a mask plane follows each row (masking 1): the reader takes it for "
                "picture data and shows the picture garbled");
      }
      if (r.unknown_compression) {
        problem(name, "compression " + std::to_string(*r.unknown_compression) +
                          ": the reader knows rows as they stand (0) and ByteRun1 (1), and "
                          "decodes this body as ByteRun1");
      }
    }
    if (!r.chunk_inside("CMAP", m->size())) {
      problem(name, "no CMAP chunk after BMHD: " + stops_with(container::kMsgFileError));
    } else if (!r.chunk_inside("BODY", m->size())) {
      problem(name, "no BODY chunk after CMAP: " + stops_with(container::kMsgFileError));
    }
  }

  void module(const Bytes& m) {
    const std::string name = music::kModuleMember;
    if (m.size() < drv::kPatternsOffset) {
      problem(name, std::to_string(m.size()) + " bytes: shorter than the 1,168-byte header");
      return;
    }
    if (m.size() > drv::kMaxModuleBytes) {
      problem(name, std::to_string(m.size()) + " bytes; the reader reads at most " +
                        std::to_string(drv::kMaxModuleBytes));
    }
    // Orders and notes out of range as one pass of the song through the driver meets them,
    // told by order and by pattern.
    rig::ModuleReport pass = walk_.module_pass(kMaxPassSamples);
    std::sort(pass.orders.begin(), pass.orders.end(),
              [](const auto& a, const auto& b) { return a.order_index < b.order_index; });
    for (const rig::ModuleReport::Order& o : pass.orders) {
      problem(name, "order " + std::to_string(o.order_index) + ": pattern " +
                        std::to_string(o.pattern) + ", but the module has " +
                        std::to_string(o.patterns));
    }
    // Where the driver laid the module's parts out, against the bytes the member has.
    const drv::ModuleLayout layout = pass.layout.value_or(drv::ModuleLayout{});
    if (!layout.order_list_ends) {
      problem(name, "the order list has no end (99) in its 128 entries");
    }
    if (layout.patterns_end > m.size()) {
      problem(name, std::to_string(layout.patterns) + " patterns need " +
                        std::to_string(layout.patterns_end) + " bytes; the module has " +
                        std::to_string(m.size()));
      return;
    }
    // The first note out of range of each pattern the module has.
    std::sort(pass.notes.begin(), pass.notes.end(), [](const auto& a, const auto& b) {
      return std::tie(a.pattern, a.row, a.channel) < std::tie(b.pattern, b.row, b.channel);
    });
    for (size_t i = 0; i < pass.notes.size(); ++i) {
      const rig::ModuleReport::Note& n = pass.notes[i];
      if (n.pattern < layout.patterns && (i == 0 || pass.notes[i - 1].pattern != n.pattern)) {
        problem(name, "pattern " + std::to_string(n.pattern) + ", row " + std::to_string(n.row) +
                          ", channel " + std::to_string(n.channel) + ": note byte " +
                          std::to_string(n.note) + " is outside octaves 0-4");
      }
    }
    // Each instrument as the driver took it from its record.
    for (const rig::ModuleReport::Instrument& i : pass.instruments) {
      const drv::Instrument& e = i.entry;
      const std::string where = "instrument " + std::to_string(i.number);
      if (e.length > drv::kMaxSampleBytes) {
        problem(name,
                where + ": " + std::to_string(e.length) + " bytes; a sample holds at most 65,520");
      }
      if (e.length > 0 && e.loop_end != drv::kNoLoop &&
          (e.loop_start >= e.loop_end || e.loop_end > e.length)) {
        problem(name, where + ": loop " + std::to_string(e.loop_start) + " to " +
                          std::to_string(e.loop_end) + " lies outside its " +
                          std::to_string(e.length) + " bytes");
      }
      if (i.volume_byte > drv::kMaxVolume) {
        problem(name, where + ": default volume " + std::to_string(i.volume_byte) + " is above 64");
      }
    }
    if (layout.samples_end > m.size()) {
      problem(name, "the samples need " + std::to_string(layout.samples_end) +
                        " bytes; the module has " + std::to_string(m.size()));
    }
  }

  // Found as the reader's DOS finds it, in the container's folder, by the rule it runs a
  // program by.
  void program(const std::string& path, const std::string& linked_from) {
    if (!platform::DosFiles::stays_inside(path)) {
      problem(linked_from, "program link to " + path + ", outside the issue's folder");
      return;
    }
    if (!walk_.program(path)) {
      problem(linked_from, "program link to " + path + ", which is not beside the container");
    }
  }

 private:
  std::string container_;
  toolfiles::ContainerFile file_;
  rig::IssueWalk& walk_;
  std::map<std::string, std::optional<Bytes>> members_;
  int problems_ = 0;
};

}  // namespace

int verb_check(const Args& args) {
  if (args.size() != 1) {
    return usage_error("check", "give one container");
  }
  const std::string& container = args[0];
  // The directory first: with a damaged one, nothing else can be read as the reader would.
  if (verify_container(container, false) != 0) {
    return 1;
  }
  std::string error;
  auto file = toolfiles::ContainerFile::load(container, &error);
  if (!file) {
    return failure("", error);
  }
  std::error_code ec;
  std::unique_ptr<rig::IssueWalk> issue;
  try {
    issue =
        std::make_unique<rig::IssueWalk>(file->bytes(), fs::absolute(container, ec).parent_path());
  } catch (const std::exception& e) {
    return failure("", failure_text(container, e));
  }
  Checker c(container, std::move(*file), *issue);
  const std::string music_needed = "the reader needs it whenever a music device is chosen";
  c.needed(music::kDriverMember, music_needed);
  if (const Bytes* m = c.needed(music::kModuleMember, music_needed)) {
    c.module(*m);
  }
  if (const Bytes* m = c.needed(article::kFontMember, "the reader loads it at start")) {
    c.fonts(*m);
  }
  if (const Bytes* m = c.needed(screen::kPanelMember, "the reader loads it at start")) {
    c.whole_member_size(screen::kPanelMember, *m);
    c.panel(*m);
  }
  // With a damaged or missing VX.PIC, the articles' picture numbers are not told one by one.
  std::vector<kit::Piece> pictures;
  bool has_pictures = false;
  if (const Bytes* m = c.needed(screen::kInlinePicturesMember, "the reader loads it at start")) {
    c.whole_member_size(screen::kInlinePicturesMember, *m);
    pictures = c.inline_pictures(*m);
    has_pictures = !pictures.empty();
  }
  if (c.needed(std::string(picture::kIntroPicture), "the reader shows it at start")) {
    c.picture(std::string(picture::kIntroPicture), "start");
  }
  // Every article the contents reaches, and the widths it is opened in, as the walk follows
  // them: the contents in two columns, the others as their links say (06h two columns, 07h
  // one). The links are judged as the article is first laid out; each link's target is
  // checked once.
  std::vector<std::string> articles;
  std::map<std::string, std::set<uint16_t>> opened;
  c.needed(shell::kContentsName, "the reader opens it at start");
  std::set<std::string> pictures_seen = {std::string(picture::kIntroPicture)};
  std::set<std::string> programs_seen;
  rig::IssueWalk::ArticleHooks hooks;
  hooks.opened = [&](const rig::WalkedArticle& a) {
    if (!opened.count(a.name)) {
      articles.push_back(a.name);
      c.whole_member_size(a.name, *c.member(a.name));
    }
    opened[a.name].insert(a.width);
  };
  hooks.link = [&](const rig::WalkedArticle& from, const shell::PageRecord& page, uint16_t line,
                   const shell::PageLink& link) {
    if (opened[from.name].size() != 1 || !opened[from.name].count(from.width) ||
        link.target.empty()) {
      return;  // told once per article, from the first width it is opened in
    }
    const std::string where = "page " + std::to_string(page.page) + ", line " +
                              std::to_string(line % article::kLinesPerColumn) +
                              (line >= article::kLinesPerColumn ? " right" : "") + " (offset " +
                              std::to_string(link.code_offset) + ")";
    if (link.kind == shell::LinkKind::kProgram) {
      if (programs_seen.insert(link.target).second) {
        c.program(link.target, from.name + ": " + where);
      }
    } else if (link.kind == shell::LinkKind::kPicture) {
      if (pictures_seen.insert(link.target).second) {
        c.picture(link.target, from.name + ": " + where);
      }
    } else if (!c.member(link.target)) {
      c.problem(from.name,
                where + ": article link to " + link.target + ", which is not in the container");
    }
  };
  issue->follow_articles(hooks);
  // Each laid out in both widths; a picture the text area cuts counts in the widths the
  // article is opened in. A link's problems can differ by width (a long title line wraps
  // in two columns), each is told once.
  std::set<std::string> link_problems;
  for (const std::string& name : articles) {
    for (const ExtraLink& extra : extra_links_on_lines(*c.member(name))) {
      c.problem(name, "text line " + std::to_string(extra.line) + " (offset " +
                          std::to_string(extra.offset) + "): " + extra.message);
    }
    for (const uint16_t width : {uint16_t{38}, uint16_t{80}}) {
      const ArticleWalk walk = walk_article(*issue, *c.member(name), width, pictures);
      for (const std::string& p : walk.problems) {
        if (has_pictures || p.find("is not in VX.PIC") == std::string::npos) {
          c.problem(name, p);
        }
      }
      if (opened[name].count(width)) {
        for (const std::string& p : walk.cut_pictures) {
          c.problem(name, p);
        }
      }
      for (const ArticleLink& link : walk.links) {
        for (const std::string& p : link.problems) {
          if (link_problems.insert(name + link.where + p).second) {
            c.problem(name, link.where + ": " + p);
          }
        }
      }
    }
  }
  if (c.problems() != 0) {
    return 1;
  }
  std::printf("ok: %zu articles laid out in both widths, every link and picture checked\n",
              articles.size());
  return 0;
}

}  // namespace vxtool
