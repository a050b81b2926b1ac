// The engine rig's machine, driven as the reader drives it, with the screen captured in colour
// scheme 0.

#include "tools/export/issue_view.h"

#include <algorithm>
#include <cstring>

#include "article/layout.h"
#include "container/fatal.h"
#include "music/music.h"
#include "picture/picture_modes.h"
#include "platform/vga/render.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "shell/page_record.h"
#include "tools/files/container_file.h"
#include "tools/rig/engine.h"
#include "tools/rig/module_player.h"
#include "tools/rig/scratch_folder.h"

namespace vxexport {
namespace {

namespace fs = std::filesystem;

constexpr int kPageRows = 400;  // title band, the gap below it and the text area

// The member loaded into a new block by the reader's container, found by the directory read
// once instead of walking it again for every article; a name the directory lacks ends as the
// reader's own lookup ends it.
uint16_t load_member(rig::Engine& engine, const toolfiles::ContainerFile& file,
                     const std::string& name, uint16_t* size) {
  container::Container& container = engine.container();
  const container::DirectoryEntry* entry = file.find(container::member_name(name));
  if (entry == nullptr) {
    return container.load_member(name, size);
  }
  return container.load_found_member(name, container.member_at(entry->offset, entry->size), size);
}

}  // namespace

// The rig's engine on the private copy, with the reader screen built on it when a page or an
// inline picture needs it, and what colour scheme 0 shows.
struct IssueView::ReaderScreen {
  explicit ReaderScreen(const fs::path& folder) : engine({.folder = folder}) {
    engine.headless()->set_frame_interval(0);  // frames are rendered only when captured
  }

  // The reader screen, dark, with the pieces loaded; `scheme` receives colour scheme 0.
  void build() {
    if (ready) {
      return;
    }
    engine.load_resources();
    screen::Palette& palette = engine.palette();
    palette.set_scheme_index(0);
    engine.screen().build_reader_screen();
    palette.fade_to_scheme();
    scheme = palette.current();
    palette.set_black();
    ready = true;
  }

  // The screen as scheme 0 shows it, then dark again (so pages are copied plainly).
  Image capture(int rows) {
    screen::Palette& palette = engine.palette();
    palette.current() = scheme;
    palette.write_dac();
    const platform::Frame frame = renderer.render(engine.machine().vga());
    Image image;
    image.width = frame.width;
    image.height = std::min(rows, frame.height);
    image.pixels.assign(frame.pixels,
                        frame.pixels + static_cast<size_t>(image.width) * image.height);
    palette.set_black();
    return image;
  }

  uint32_t scheme_colour(uint8_t entry) const {
    const auto c = [&](int k) { return platform::expand_component(scheme[entry * 3u + k]); };
    return static_cast<uint32_t>(c(0)) << 16 | static_cast<uint32_t>(c(1)) << 8 | c(2);
  }

  rig::Engine engine;
  platform::VgaRenderer renderer;
  screen::PaletteBytes scheme{};
  bool ready = false;
};

IssueView::IssueView(const fs::path& container) {
  std::string error;
  auto file = toolfiles::ContainerFile::load(container, &error);
  if (!file) {
    throw std::runtime_error(error);
  }
  file_ = std::move(*file);
  copy_ = std::make_unique<rig::ContainerCopy>(file_.bytes());
  reader_ = std::make_unique<ReaderScreen>(copy_->folder());
  // Each name's size is that of the entry the reader finds: the first of that name.
  members_.reserve(file_.directory().entries.size());
  for (const container::DirectoryEntry& e : file_.directory().entries) {
    members_.push_back({e.name, file_.find(e.name)->size});
  }
}

IssueView::~IssueView() = default;

std::optional<std::vector<uint8_t>> IssueView::member_bytes(const std::string& name) const {
  std::string error;
  const auto bytes = file_.member(name, &error);
  if (!bytes) {
    return std::nullopt;
  }
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::vector<LaidOutPage> IssueView::lay_out_article(const std::string& name, uint16_t column_width,
                                                    const std::string& title) {
  std::vector<LaidOutPage> pages;
  lay_out_article(name, column_width, title, true,
                  [&](LaidOutPage& page, size_t) { pages.push_back(std::move(page)); });
  return pages;
}

size_t IssueView::lay_out_article(const std::string& name, uint16_t column_width,
                                  const std::string& title, bool with_images,
                                  const PageSink& each_page) {
  ReaderScreen& r = *reader_;
  rig::Engine& e = r.engine;
  r.build();
  char title_field[39] = {};
  std::memcpy(title_field, title.data(), std::min(title.size(), sizeof(title_field) - 1));
  uint16_t size = 0;
  const uint16_t text = load_member(e, file_, name, &size);
  size_t count = 0;
  try {
    shell::record_pages(
        {text, column_width, 0, nullptr, size},
        [&](const article::PageSource& source, article::LayoutObserver& recorder) {
          e.fonts().show_title(title_field);
          article::ArticlePage composer(e.layout(), source, &recorder);
          e.screen().show_page(composer);
        },
        [&](const shell::PageRecord& record) {
          LaidOutPage page;
          static_cast<shell::PageRecord&>(page) = record;
          if (with_images) {
            page.image = r.capture(kPageRows);
          }
          each_page(page, count++);
          return true;
        });
  } catch (...) {
    e.container().free_block(text);
    throw;
  }
  e.container().free_block(text);
  return count;
}

std::string IssueView::load_error(const std::string& name) {
  try {
    reader_->build();  // what every page stands on: the pieces and the fonts
    uint16_t size = 0;
    reader_->engine.container().free_block(load_member(reader_->engine, file_, name, &size));
  } catch (const rig::EngineError& e) {
    return rig::engine_failure(e);
  }
  return "";
}

Image IssueView::picture(const std::string& name) {
  ReaderScreen& r = *reader_;
  r.ready = false;  // the picture leaves the reader screen
  r.engine.pictures().load(name);
  const platform::Frame frame = r.renderer.render(r.engine.machine().vga());
  Image image;
  image.width = frame.width;
  image.height = frame.height;
  image.pixels.assign(frame.pixels, frame.pixels + static_cast<size_t>(frame.width) * frame.height);
  image.video_mode = r.engine.machine().vga().mode();
  image.colours = 16;
  for (const picture::PictureMode& m : picture::kPictureModeTable) {
    if (m.video_mode == image.video_mode) {
      image.colours = 1 << m.planes;
    }
  }
  return image;
}

std::optional<Image> IssueView::inline_picture(uint8_t piece) {
  ReaderScreen& r = *reader_;
  r.build();
  screen::Screen& screen = r.engine.screen();
  const screen::Screen::PieceSize size = screen.inline_picture_size(piece);
  const screen::LayerFit fit = screen::fit_in_layer(0, size.rows, size.row_bytes);
  const int width = static_cast<int>(fit.row_bytes) * 8;
  const int height = static_cast<int>(fit.rows);
  if (width == 0 || height == 0) {
    return std::nullopt;
  }
  screen.clear_text_layer(screen::TextLayer::kSize);
  screen.draw_inline_picture(piece, 0);
  const auto& layer = screen.text_layer().bytes;
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  const uint32_t ink = r.scheme_colour(15);
  const uint32_t paper = r.scheme_colour(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t bits = layer[static_cast<size_t>(y) * screen::TextLayer::kRowBytes + x / 8];
      image.pixels[static_cast<size_t>(y) * width + x] = (bits >> (7 - x % 8)) & 1 ? ink : paper;
    }
  }
  return image;
}

SongPass IssueView::song_pass(uint8_t speed_value, uint32_t max_seconds) {
  SongPass pass;
  const auto module = rig::module_as_loaded(file_.bytes());
  if (!module) {
    return pass;
  }
  const size_t name_end = std::min<size_t>(
      module->size(), music::driver::kSongNameOffset + music::driver::kSongNameBytes);
  for (size_t i = music::driver::kSongNameOffset; i < name_end && (*module)[i] != 0; ++i) {
    pass.song_name.push_back(static_cast<char>((*module)[i]));
  }
  // Two passes, so that playback goes on through the end of the first: the song's last row
  // still has its effect ticks to play when the sequencer reads past it and counts the pass.
  constexpr uint16_t kPasses = 2;
  rig::ModulePlayer player(*module, static_cast<uint16_t>(speed_value * 100),
                           music::kDevicePorts[0], kPasses);
  music::driver::Driver& driver = player.driver();
  driver.start_playback();
  pass.rate_hz = driver.interrupt_rate_hz();
  const size_t limit = static_cast<size_t>(max_seconds) * pass.rate_hz;
  const music::driver::SequencerState& state = driver.sequencer().state();
  bool first_pass_counted = false;
  while (driver.playing() && pass.samples.size() < limit) {
    // Up to and including the sample after which the next tick runs.
    size_t n = state.samples_to_tick == 0 ? 65536u : state.samples_to_tick;
    // A pass starts with the sample after which its first row is read; the second one
    // starts with the sample before the next row tick, once the first pass is counted.
    const bool ends_here = first_pass_counted && state.ticks_left == 1;
    if (ends_here) {
      --n;
    }
    n = std::min<size_t>(n, limit - pass.samples.size());
    const size_t at = pass.samples.size();
    pass.samples.resize(at + n);
    driver.render(pass.samples.data() + at, n);
    if (ends_here && pass.samples.size() < limit) {
      pass.ended = true;
      break;
    }
    first_pass_counted = state.play_count < kPasses;
  }
  driver.stop_playback();
  return pass;
}

}  // namespace vxexport
