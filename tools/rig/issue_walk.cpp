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

// Every row the sequencer reads, noted once per order, and once per pattern, row and channel.
class SequencerNotes : public music::driver::SequencerObserver {
 public:
  explicit SequencerNotes(ModuleReport& report) : report_(report) {}
  void order_out_of_range(uint16_t order_index, uint8_t pattern, uint8_t patterns) override {
    if (orders_.insert(order_index).second) {
      report_.orders.push_back({order_index, pattern, patterns});
    }
  }
  void instrument(int number, const music::driver::Instrument& entry, uint8_t volume_byte,
                  uint32_t sample_offset) override {
    if (number == 1) {
      report_.instruments.clear();  // the module loaded again
    }
    report_.instruments.push_back({number, entry, volume_byte, sample_offset});
  }
  void laid_out(const music::driver::ModuleLayout& layout) override { report_.layout = layout; }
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
  void chunk(std::string_view tag, uint32_t data_offset) override {
    report->chunks.push_back({std::string(tag), data_offset});
  }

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
                          const shell::PageSink& each_page) {
  const auto size = static_cast<uint16_t>(std::min(text_bytes.size(), kMaxText));
  platform::RealMemory& memory = engine_->machine().memory();
  for (uint16_t i = 0; i < size; ++i) {
    memory.write8(kTextSegment, i, text_bytes[i]);
  }
  memory.write8(kTextSegment, size, 0);

  return shell::record_pages(
      {kTextSegment, width, 0, nullptr, size},
      [&](const article::PageSource& source, article::LayoutObserver& recorder) {
        engine_->layout().lay_out_page(source, &recorder);
      },
      each_page);
}

void IssueWalk::follow_articles(const ArticleHooks& hooks) {
  follow_from({shell::kContentsName, article::kTwoColumnWidth, shell::kInitialTitle}, hooks);
}

void IssueWalk::follow_from(const WalkedArticle& start, const ArticleHooks& hooks) {
  if (!member(start.name) || !followed_.insert({start.name, start.width}).second) {
    return;
  }
  std::deque<WalkedArticle> queue = {start};
  while (!queue.empty()) {
    const WalkedArticle article = queue.front();
    queue.pop_front();
    if (hooks.opened) {
      hooks.opened(article);
    }
    // Every page's links told, and the articles they open queued.
    lay_out(*member(article.name), article.width, [&](const shell::PageRecord& page) {
      if (hooks.page) {
        hooks.page(article, page);
      }
      for (size_t line = 0; line < page.lines.size(); ++line) {
        const std::optional<shell::PageLink>& link = page.lines[line].link;
        if (!link) {
          continue;
        }
        if (hooks.link) {
          hooks.link(article, page, static_cast<uint16_t>(line), *link);
        }
        if (link->kind == shell::LinkKind::kArticle && member(link->target) &&
            followed_.insert({link->target, link->column_width}).second) {
          queue.push_back({link->target, link->column_width, link->title});
        }
      }
      return true;
    });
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
