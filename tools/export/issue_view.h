#pragma once
// The issue as the reader shows it, for the export: the engine rig (rig::Engine, and
// rig::ModulePlayer for the song) on a private copy of the container. Articles are laid out page by
// page by the reader's layout, and each page is captured twice: as the screen shows its title band
// and text area in colour scheme 0, and as the reader's record of the page (shell::PageRecord).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/page_record.h"
#include "tools/files/container_file.h"
#include "tools/rig/engine_error.h"
#include "tools/rig/scratch_folder.h"

namespace vxexport {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  // Pictures: the video mode the loader chose, and how many colours it shows.
  uint8_t video_mode = 0;
  int colours = 0;
};

// A page as the reader lays it out (its lines, pictures, links and next page's entry), with
// the screen's image of it.
struct LaidOutPage : shell::PageRecord {
  Image image;  // 640 x 400: screen rows 0-399 (title band, text area)
};

struct MemberEntry {
  std::string name;  // bytes as the directory holds them
  uint32_t size = 0;
};

struct SongPass {
  std::vector<uint8_t> samples;  // unsigned 8-bit mono, as the converter receives them
  uint32_t rate_hz = 0;
  bool ended = false;     // false: the song never came back to its start within the limit
  std::string song_name;  // as the module's header holds it (bytes), NULs dropped
};

class IssueView {
 public:
  // `container`: the container file. Throws std::runtime_error when it cannot be read.
  explicit IssueView(const std::filesystem::path& container);
  ~IssueView();
  IssueView(const IssueView&) = delete;
  IssueView& operator=(const IssueView&) = delete;

  // The directory, in order (what the engine's directory walk sees).
  const std::vector<MemberEntry>& members() const { return members_; }
  // The container's bytes (the private copy).
  const std::vector<uint8_t>& bytes() const { return file_.bytes(); }
  std::optional<std::vector<uint8_t>> member_bytes(const std::string& name) const;
  // Whether the directory has an entry of that name.
  bool has_member(const std::string& name) const { return file_.find(name) != nullptr; }

  // Every page of an article, laid out as the reader does when a link with this title and
  // column width opens it, handed to `each_page` one at a time (with its 0-based number) and
  // forgotten after: the memory does not grow with the pages. Without `with_images` the
  // pages' images are left empty. Throws rig::EngineError when the reader would end (missing
  // member, no memory); returns the number of pages.
  using PageSink = std::function<void(LaidOutPage& page, size_t number)>;
  size_t lay_out_article(const std::string& name, uint16_t column_width, const std::string& title,
                         bool with_images, const PageSink& each_page);
  // The same, all pages kept (for a few pages; tests).
  std::vector<LaidOutPage> lay_out_article(const std::string& name, uint16_t column_width,
                                           const std::string& title);

  // Why lay_out_article could not lay the article out (the message the reader would stop
  // with: the member, or the fonts and pieces every page needs, cannot be loaded), or empty
  // when it can.
  std::string load_error(const std::string& name);

  // The picture as the screen shows it after its fade-in, at the mode's resolution.
  Image picture(const std::string& name);

  // Piece `piece` of "VX.PIC" in the reader's colours (scheme 0), clipped as the text area
  // clips it; nothing for an empty piece.
  std::optional<Image> inline_picture(uint8_t piece);

  // One pass of the song through the driver on the converter at `speed_value` (the sample
  // rate in hundreds of Hz), from the first sample to the last one before the song, played
  // on, starts again: played in a loop, it sounds as the reader's music does. At most
  // `max_seconds`.
  SongPass song_pass(uint8_t speed_value, uint32_t max_seconds);

 private:
  struct ReaderScreen;

  toolfiles::ContainerFile file_;
  std::vector<MemberEntry> members_;
  // The container copied into a private folder, the machine's current directory; the engine
  // goes before it.
  std::unique_ptr<rig::ContainerCopy> copy_;
  std::unique_ptr<ReaderScreen> reader_;
};

}  // namespace vxexport
