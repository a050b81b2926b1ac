#include "tools/rig/issue_walk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <tuple>

#include "article/text_format.h"
#include "music/driver/sequencer.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_files.h"
#include "shell/reader.h"
#include "tools/rig/engine.h"
#include "tools/rig/module_player.h"
#include "tools/rig/scratch_folder.h"

namespace rig {
namespace {

// Where the walk puts an article's text, and an empty block that stands for the fonts and
// the pieces: the glyphs and pictures drawn are not looked at, only where the layout puts them.
constexpr uint16_t kTextSegment = 0x1000;
constexpr uint16_t kEmptySegment = 0x2000;
// The layout reads the text through 16-bit offsets, with the loader's 00h behind it.
constexpr size_t kMaxText = 0xFFFE;
constexpr size_t kLinkLines = 2 * article::kLinesPerColumn;

std::string c_string(const char* bytes, size_t max) {
  return std::string(bytes, strnlen(bytes, max));
}

// Forwards the layout's hooks to the caller's observer, noting where each line's link code
// stands.
class LinkCodes : public article::LayoutObserver {
 public:
  explicit LinkCodes(article::LayoutObserver& next) : next_(next) {}
  void start() { codes_.fill(0); }
  uint16_t code_offset(size_t line) const { return codes_[line]; }

  void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) override {
    next_.glyph(line, cell, glyph, italic);
  }
  void inline_picture(uint16_t line, uint16_t cell, uint8_t piece, uint16_t offset) override {
    next_.inline_picture(line, cell, piece, offset);
  }
  void link(uint16_t line, uint16_t cell, uint16_t offset, uint16_t recorded) override {
    if (line < codes_.size()) {
      codes_[line] = offset;
    }
    next_.link(line, cell, offset, recorded);
  }
  void line_wrapped(uint16_t line, uint16_t position) override {
    next_.line_wrapped(line, position);
  }
  void page_full(uint16_t position) override { next_.page_full(position); }
  void page_started() override { next_.page_started(); }
  void page_done() override { next_.page_done(); }

 private:
  article::LayoutObserver& next_;
  std::array<uint16_t, kLinkLines> codes_{};
};

// Every row the sequencer reads, noted once per order, and once per pattern, row and channel.
class SequencerNotes : public music::driver::SequencerObserver {
 public:
  explicit SequencerNotes(ModuleReport& report) : report_(report) {}
  void order_out_of_range(uint16_t order_index, uint8_t pattern, uint8_t patterns) override {
    if (orders_.insert(order_index).second) {
      report_.orders.push_back({order_index, pattern, patterns});
    }
  }
  void note_out_of_range(uint8_t pattern, uint16_t row, int channel, uint8_t note) override {
    if (notes_.insert({pattern, row, channel}).second) {
      report_.notes.push_back({pattern, row, channel, note});
    }
  }

 private:
  ModuleReport& report_;
  std::set<uint16_t> orders_;
  std::set<std::tuple<uint8_t, uint16_t, int>> notes_;
};

}  // namespace

// The loader's hooks, written into the report of the picture being loaded.
struct IssueWalk::PictureHooks : picture::PictureObserver {
  void header(uint16_t width, uint16_t height, uint8_t planes) override {
    report->header_read = true;
    report->width = width;
    report->height = height;
    report->planes = planes;
  }
  void mask_plane() override { report->mask_plane = true; }
  void unknown_compression(uint8_t compression) override {
    report->unknown_compression = compression;
  }
  void chunk(std::string_view tag) override { report->chunks.emplace_back(tag); }

  PictureReport* report = nullptr;
};

IssueWalk::IssueWalk(std::vector<uint8_t> container, std::filesystem::path folder)
    : bytes_(std::move(container)),
      directory_(container::read_directory(bytes_)),
      folder_(std::move(folder)),
      copy_(std::make_unique<ContainerCopy>(bytes_)),
      picture_hooks_(std::make_unique<PictureHooks>()) {
  engine_ = std::make_unique<Engine>(
      EngineSetup{.folder = copy_->folder(), .picture_observer = picture_hooks_.get()});
  engine_->blocks() = {kEmptySegment, kEmptySegment, kEmptySegment};
}

IssueWalk::~IssueWalk() = default;

std::optional<std::span<const uint8_t>> IssueWalk::member(std::string_view name) const {
  const container::DirectoryEntry* entry = directory_.find(name);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return container::member_bytes(bytes_, *entry);
}

size_t IssueWalk::lay_out(std::span<const uint8_t> text_bytes, uint16_t width,
                          PageObserver& observer) {
  const auto size = static_cast<uint16_t>(std::min(text_bytes.size(), kMaxText));
  platform::RealMemory& memory = engine_->machine().memory();
  for (uint16_t i = 0; i < size; ++i) {
    memory.write8(kTextSegment, i, text_bytes[i]);
  }
  memory.write8(kTextSegment, size, 0);

  LinkCodes codes(observer);
  article::PageTable table{};
  size_t pages = 0;
  for (uint16_t page = 0; page <= article::kLastPage; ++page) {
    observer.start_page(page);
    codes.start();
    engine_->layout().lay_out_page(
        {kTextSegment, width, static_cast<uint16_t>(2 * page), &table, size}, &codes);
    ++pages;
    // The links as the main loop reads them from the LinkTable the page filled.
    std::vector<WalkedLink> links;
    const size_t lines = width == article::kOneColumnWidth ? article::kLinesPerColumn : kLinkLines;
    for (size_t line = 0; line < lines; ++line) {
      const uint16_t offset = engine_->layout().links()[line];
      if (offset == 0) {
        continue;
      }
      WalkedLink link;
      link.kind = shell::link_kind(memory, kTextSegment, offset);
      link.page = page;
      link.line = static_cast<uint16_t>(line);
      link.code_offset = codes.code_offset(line) != 0 ? codes.code_offset(line) : offset;
      if (link.kind == shell::LinkKind::kArticle) {
        const shell::ArticleLink a = shell::read_article_link(memory, kTextSegment, offset);
        link.target = c_string(a.name, sizeof(a.name));
        link.title = c_string(a.title, sizeof(a.title));
        link.column_width = a.column_width;
      } else if (link.kind == shell::LinkKind::kPicture) {
        char name[article::kNameField];
        shell::read_picture_name(memory, kTextSegment, offset, name);
        link.target = c_string(name, sizeof(name));
      } else {
        link.target =
            shell::read_program_path(memory, kTextSegment, offset, platform::Dos::kMaxPath);
      }
      links.push_back(std::move(link));
    }
    if (!observer.end_page(page, table[page + 1u], links) ||
        table[page + 1u] == article::kNoNextPage) {
      break;
    }
  }
  return pages;
}

void IssueWalk::follow_articles(const ArticleHooks& hooks) {
  follow_from({shell::kContentsName, article::kTwoColumnWidth, shell::kInitialTitle}, hooks);
}

void IssueWalk::follow_from(const WalkedArticle& start, const ArticleHooks& hooks) {
  if (!member(start.name) || !followed_.insert({start.name, start.width}).second) {
    return;
  }
  // Tells every page's links, and queues the articles they open.
  class Follower : public PageObserver {
   public:
    Follower(IssueWalk& walk, const ArticleHooks& hooks, const WalkedArticle& article,
             std::deque<WalkedArticle>& queue, std::set<std::pair<std::string, uint16_t>>& queued)
        : walk_(walk), hooks_(hooks), article_(article), queue_(queue), queued_(queued) {
      next_ = hooks_.observer_for ? hooks_.observer_for(article_) : nullptr;
    }
    void start_page(uint16_t page) override {
      if (next_) {
        next_->start_page(page);
      }
    }
    bool end_page(uint16_t page, uint16_t next_entry,
                  const std::vector<WalkedLink>& links) override {
      for (const WalkedLink& link : links) {
        if (hooks_.link) {
          hooks_.link(article_, link);
        }
        if (link.kind == shell::LinkKind::kArticle && walk_.member(link.target) &&
            queued_.insert({link.target, link.column_width}).second) {
          queue_.push_back({link.target, link.column_width, link.title});
        }
      }
      return next_ == nullptr || next_->end_page(page, next_entry, links);
    }
    void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) override {
      if (next_) {
        next_->glyph(line, cell, glyph, italic);
      }
    }
    void inline_picture(uint16_t line, uint16_t cell, uint8_t piece, uint16_t offset) override {
      if (next_) {
        next_->inline_picture(line, cell, piece, offset);
      }
    }
    void link(uint16_t line, uint16_t cell, uint16_t offset, uint16_t recorded) override {
      if (next_) {
        next_->link(line, cell, offset, recorded);
      }
    }
    void line_wrapped(uint16_t line, uint16_t position) override {
      if (next_) {
        next_->line_wrapped(line, position);
      }
    }
    void page_full(uint16_t position) override {
      if (next_) {
        next_->page_full(position);
      }
    }
    void page_started() override {
      if (next_) {
        next_->page_started();
      }
    }
    void page_done() override {
      if (next_) {
        next_->page_done();
      }
    }

   private:
    IssueWalk& walk_;
    const ArticleHooks& hooks_;
    const WalkedArticle& article_;
    std::deque<WalkedArticle>& queue_;
    std::set<std::pair<std::string, uint16_t>>& queued_;
    PageObserver* next_;
  };

  std::deque<WalkedArticle> queue = {start};
  std::set<std::pair<std::string, uint16_t>>& queued = followed_;
  while (!queue.empty()) {
    const WalkedArticle article = queue.front();
    queue.pop_front();
    if (hooks.opened) {
      hooks.opened(article);
    }
    Follower follower(*this, hooks, article, queue, queued);
    lay_out(*member(article.name), article.width, follower);
  }
}

PictureReport IssueWalk::picture(const std::string& name) {
  PictureReport report;
  report.member_found = directory_.find(name) != nullptr;
  picture_hooks_->report = &report;
  try {
    engine_->pictures().decode(name);
  } catch (const EngineError& e) {
    report.error = engine_failure(e);
    // The loader closes the member only after a whole body; the walk goes on.
    engine_->machine().dos().files().close(engine_->stream().handle());
  }
  picture_hooks_->report = nullptr;
  return report;
}

std::optional<std::filesystem::path> IssueWalk::program(const std::string& path) const {
  return platform::DosFiles(folder_).resolve_inside(path);
}

ModuleReport IssueWalk::module_pass(uint64_t max_samples) {
  ModuleReport report;
  const auto module = module_as_loaded(bytes_);
  if (!module) {
    return report;
  }
  report.played = true;
  SequencerNotes notes(report);
  ModulePlayer player(*module, music::driver::kDefaultRateHz, music::kDevicePorts[0], 1, &notes);
  player.samples_until_stop(max_samples);
  report.song_ended = player.song_ended();
  return report;
}

}  // namespace rig
