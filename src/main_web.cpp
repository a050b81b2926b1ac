// vellaxo in the browser: the same reader over the web host. The page has put the issue
// into /issue before this runs; when the reader ends, the page keeps its text screen. An
// address that names a place opens the reader there (address_place.h), and the address
// follows the pages the reader shows. The page is told the text of every page the reader
// lays out and the name of every picture it shows, for screen readers, and the colour
// scheme an ending would write back, since a closed tab gives the reader no ending.

#include <filesystem>
#include <optional>
#include <string>

#include "codepage/codepage.h"
#include "container/container.h"
#include "container/directory_reader.h"
#include "hosts/web/web_host.h"
#include "os/regular_file.h"
#include "platform/machine.h"
#include "shell/ending_cause.h"
#include "shell/places.h"
#include "shell/reader.h"
#include "shell/shown_pages.h"

namespace {

// Where the page has put the issue.
constexpr char kIssueFolder[] = "/issue";

// What the screen shows, told to the page's live region as it changes: a page headed by its
// article's title and number, or a picture's name with the text of the link that led to it.
class PageAnnouncer : public shell::ShownPages {
 public:
  explicit PageAnnouncer(hosts::WebHost& host) : host_(host) {}

  void page_done(const article::PageSource& source, const platform::RealMemory& memory) override {
    ShownPages::page_done(source, memory);
    std::string text = codepage::field_to_utf8(page().title);
    text += " – ";
    text += shell::page_heading(page().page);
    text += '\n';
    text += view().text;
    host_.show_page_text(text);
  }

  void picture_shown(std::string_view name, uint8_t zone) override {
    ShownPages::picture_shown(name, zone);
    std::string text = "Kép: ";
    text += view().text;
    host_.show_page_text(text);
  }

 private:
  hosts::WebHost& host_;
};

// The place the address names, which the reader opens; every page shown named in the
// address.
class AddressPlaces : public shell::PlaceKeeper {
 public:
  AddressPlaces(hosts::WebHost& host, std::optional<hosts::AddressPlace> asked)
      : host_(host), asked_(std::move(asked)) {}

  // A page is opened at once, the intro giving way to it; an article (the older form)
  // after the intro, as its link would open it.
  std::optional<shell::Place> place_to_open_at() override { return take(true); }
  std::optional<shell::Place> place_to_return_to() override { return take(false); }
  void shown(const shell::Place& place) override {
    host_.show_place(place.name, place.title, place.column_width, place.page);
  }

 private:
  std::optional<shell::Place> take(bool past_intro) {
    if (!asked_ || asked_->past_intro != past_intro) {
      return std::nullopt;
    }
    const shell::Place place = asked_->place;
    asked_.reset();
    return place;
  }

  hosts::WebHost& host_;
  std::optional<hosts::AddressPlace> asked_;
};

// Whether the issue's container holds a member of that name, found as the engine's lookup
// finds it (a place naming none would end the reader with "File error.").
bool in_the_issue(std::string_view name) {
  std::string reason;
  const auto file = os::read_regular_file(
      std::filesystem::path(kIssueFolder) / std::string(container::kContainerFile),
      os::kMaxInputFileBytes, &reason);
  return file && container::read_directory(*file).find(name) != nullptr;
}

}  // namespace

int main() {
  hosts::WebHost host;
  platform::MachineConfig config;
  config.current_directory = kIssueFolder;
  int status = 0;
  std::string cause;
  {
    std::optional<hosts::AddressPlace> asked = host.start_place();
    if (asked && !in_the_issue(asked->place.name)) {
      // The address is ours, not the issue's: a page that is not there opens the contents.
      host.place_missing(codepage::field_to_utf8(asked->place.name));
      asked.reset();
    }
    PageAnnouncer announcer(host);
    AddressPlaces places(host, std::move(asked));
    platform::Machine machine(host, config);
    shell::Reader reader(machine, &announcer, &announcer, &places);
    // Whatever ends the block, the host forgets the reader before it goes.
    struct Forget {
      hosts::WebHost& host;
      ~Forget() { host.keep_scheme(nullptr); }
    } forget{host};
    host.keep_scheme([&reader] { return reader.scheme_written_back(); });
    try {
      reader.run();
    } catch (const platform::ProcessExit& exit) {
      status = exit.status;
    }
    if (reader.ending()) {
      cause = shell::ending_cause(*reader.ending(),
                                  config.current_directory / container::kContainerFile);
    }
  }
  host.ended(status, cause);
  return status;
}
