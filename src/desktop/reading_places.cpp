#include "desktop/reading_places.h"

#include <unistd.h>

#include <utility>

#include "codepage/codepage.h"
#include "os/write_all.h"
#include "shell/reader.h"

namespace desktop {

ReadingPlaces::ReadingPlaces(std::optional<std::filesystem::path> file, desktop::ReadIssue issue,
                             bool resume, Offer offer, Clock clock, Key key)
    : file_(std::move(file)),
      issue_(std::move(issue)),
      resume_(resume),
      offer_(std::move(offer)),
      clock_(std::move(clock)),
      key_(std::move(key)) {}

void ReadingPlaces::enter() {
  if (entered_ || !file_) {
    return;
  }
  entered_ = true;
  if (key_) {
    issue_.key = key_();
  }
  const desktop::ReadingHistory history = desktop::ReadingHistory::load(*file_);
  if (const desktop::ReadIssue* before = history.find(issue_.key); before && resume_) {
    kept_ = before->place;
  }
  issue_.place = kept_;  // kept until another page is shown
  save();
}

std::optional<shell::Place> ReadingPlaces::place_to_return_to() {
  enter();
  if (!resume_ || !kept_) {
    return std::nullopt;
  }
  const shell::Place place = *std::exchange(kept_, std::nullopt);
  if (place.name == shell::kContentsName && place.page == 0) {
    return std::nullopt;  // where the reader is already
  }
  const std::string title = codepage::dos_text_to_utf8(place.title);
  if (!offer_({"You were reading \"" + title + "\", page " + std::to_string(place.page + 1) + ".",
               "", "Enter or a click here: go back there.",
               "Another key: stay at the contents."})) {
    return std::nullopt;
  }
  return place;
}

ReadingPlaces::~ReadingPlaces() {
  save_pending();
}

void ReadingPlaces::shown(const shell::Place& place) {
  enter();
  if (!resume_ || issue_.place == place) {
    return;
  }
  issue_.place = place;
  pending_ = true;
}

void ReadingPlaces::save_pending() {
  enter();
  if (pending_) {
    pending_ = false;
    save();
  }
}

void ReadingPlaces::save() {
  if (!file_) {
    return;
  }
  desktop::ReadingHistory history = desktop::ReadingHistory::load(*file_);
  issue_.when = clock_();
  history.note(issue_);
  std::string error;
  if (!history.save(*file_, &error) && !warned_) {
    warned_ = true;
    os::write_all(STDERR_FILENO, "vellaxo: cannot write " + file_->string() + ": " + error + "\n");
  }
}

}  // namespace desktop
