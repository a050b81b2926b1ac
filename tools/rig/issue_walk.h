#pragma once
// One walk through an issue as the reader follows it, for every program that needs to know
// what an issue holds and where its links lead (`vxtool check`, the exporter, the demo
// issue's test): the contents in two columns of 38, each article in every width its links
// open it in, each page laid out by the engine's own layout, each link read by the main
// loop's own readers, a program link found as DOS finds it, pictures through the engine's
// loader and one pass of the module through the reader's driver. What it meets is told
// through hooks, each page as the reader records it (shell::PageRecord); what to make of it
// is the caller's.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "article/layout.h"
#include "container/directory_reader.h"
#include "music/driver/module.h"
#include "shell/page_record.h"

namespace rig {

class ContainerCopy;
class Engine;

// An article as a link opens it. Names and titles are the text's bytes, without their NUL.
struct WalkedArticle {
  std::string name;
  uint16_t width = article::kTwoColumnWidth;
  std::string title;
};

// What one picture did in the engine's loader.
struct PictureReport {
  bool member_found = false;
  bool header_read = false;  // a BMHD was found and its size read
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t planes = 0;
  bool mask_plane = false;
  std::optional<uint8_t> unknown_compression;
  // "BMHD", "CMAP", "BODY" as found, each with where its data starts in the member (its
  // tag and length lie in the 8 bytes before).
  struct Chunk {
    std::string tag;
    uint32_t data_offset = 0;
  };
  std::vector<Chunk> chunks;
  // Where the chunk `tag`'s data starts, when the loader found it with its tag inside a
  // member of `member_size` bytes.
  std::optional<uint32_t> chunk_inside(std::string_view tag, size_t member_size) const {
    for (const Chunk& c : chunks) {
      if (c.tag == tag && c.data_offset >= 8 && c.data_offset - 4 <= member_size) {
        return c.data_offset;
      }
    }
    return std::nullopt;
  }
  std::string error;  // the message the reader would stop with; empty: shown
};

// What one pass of the module met in the sequencer.
struct ModuleReport {
  struct Order {
    uint16_t order_index = 0;
    uint8_t pattern = 0;
    uint8_t patterns = 0;
  };
  struct Note {
    uint8_t pattern = 0;
    uint16_t row = 0;
    int channel = 0;
    uint8_t note = 0;
  };
  bool played = false;        // false: the container has no module member
  std::vector<Order> orders;  // each order index once, in the order met
  std::vector<Note> notes;    // each pattern, row and channel once, in the order met
  bool song_ended = false;    // the pass came back to the song's start
  // Each instrument as the driver took it when it loaded the module.
  struct Instrument {
    int number = 0;
    music::driver::Instrument entry;
    uint8_t volume_byte = 0;     // the record's default volume, before it is held to 64
    uint32_t sample_offset = 0;  // where its sample lies in the module
  };
  std::vector<Instrument> instruments;
  // Where the module's parts lie as the driver took them.
  std::optional<music::driver::ModuleLayout> layout;
};

class IssueWalk {
 public:
  // `container`: the container file's bytes; `folder`: where its programs are looked for
  // (the container's folder). Throws std::system_error when no private copy can be made.
  IssueWalk(std::vector<uint8_t> container, std::filesystem::path folder);
  ~IssueWalk();
  IssueWalk(const IssueWalk&) = delete;
  IssueWalk& operator=(const IssueWalk&) = delete;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const container::Directory& directory() const { return directory_; }
  // The bytes of the first member of that name (those that lie in the file), or nothing.
  std::optional<std::span<const uint8_t>> member(std::string_view name) const;

  // Every article the contents reaches, in the order the links are met: each name and width
  // laid out once, page by page (the layout stops after page 63 as the reader does).
  // `opened` is called as an article is first laid out in a width, `page` with each of its
  // pages as the reader records it, and `link` with every link of every page (its page and
  // line). An article link to a member the container lacks is told and not followed. Without
  // a contents article, nothing.
  struct ArticleHooks {
    std::function<void(const WalkedArticle& article)> opened;
    std::function<void(const WalkedArticle& article, const shell::PageRecord& page)> page;
    std::function<void(const WalkedArticle& from, const shell::PageRecord& page, uint16_t line,
                       const shell::PageLink& link)>
        link;
  };
  void follow_articles(const ArticleHooks& hooks);
  // The same from another article (one the links do not reach); what this walk has followed
  // before is not followed again.
  void follow_from(const WalkedArticle& start, const ArticleHooks& hooks);

  // One article text laid out in `width` as the reader lays it out: the bytes (at most
  // FFFEh of them) with the loader's 00h behind, on an engine whose fonts and pieces are empty
  // (only where things go is looked at, not what is drawn), each page's record handed to
  // `each_page` (false stops there). Returns the number of pages.
  size_t lay_out(std::span<const uint8_t> text, uint16_t width, const shell::PageSink& each_page);

  // The picture through the engine's loader, as a picture link shows it.
  PictureReport picture(const std::string& name);

  // The file a program link runs, found as the reader's DOS finds it: relative, never above
  // the folder, each part by the DOS name rule, a regular file inside the folder.
  std::optional<std::filesystem::path> program(const std::string& path) const;

  // One pass of the module, as the reader loads it, through the reader's driver (at most
  // `max_samples` samples at the default rate).
  ModuleReport module_pass(uint64_t max_samples);

 private:
  std::vector<uint8_t> bytes_;
  container::Directory directory_;
  std::filesystem::path folder_;
  std::unique_ptr<ContainerCopy> copy_;
  std::unique_ptr<Engine> engine_;
  struct PictureHooks;
  std::unique_ptr<PictureHooks> picture_hooks_;
  std::set<std::pair<std::string, uint16_t>> followed_;  // name and width
};

}  // namespace rig
