#pragma once
// The desktop's way of keeping where the user was: the issue is noted in the file of issues
// read (shelf/reading_history.h) as it is entered, its place at every page shown while
// `resume` is on, and the place kept from before is offered once after the intro. A page's
// place is written when the reader next waits for the user (`save_pending`, which the host
// calls then) or at the end, never between a page turn and its last frame shown.
//
// The issue is entered (its key made, the file read and the issue noted in it) when it is
// first needed: at the reader's first wait for the user, once its first frame is shown, or
// at the first page shown, the offer or the end, whichever comes first. Making the key
// reads the whole container, and writing the file waits for the disk: neither is work for
// before the first frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/shelf/reading_history.h"
#include "shell/places.h"

namespace desktop {

class ReadingPlaces : public shell::PlaceKeeper {
 public:
  // Asks the user whether to go back (the lines of the question); true: go back.
  using Offer = std::function<bool(const std::vector<std::string>& lines)>;
  // Seconds since 1970, for the entry's WHEN.
  using Clock = std::function<int64_t()>;
  // The issue's key in the file (ProgramConsent::issue_key).
  using Key = std::function<std::string()>;

  // `file`: the file of issues read (none: nothing is kept or offered). `key`, when given,
  // makes `issue.key` as the issue is entered.
  ReadingPlaces(std::optional<std::filesystem::path> file, desktop::ReadIssue issue, bool resume,
                Offer offer, Clock clock, Key key = nullptr);

  ~ReadingPlaces() override;
  ReadingPlaces(const ReadingPlaces&) = delete;
  ReadingPlaces& operator=(const ReadingPlaces&) = delete;

  std::optional<shell::Place> place_to_return_to() override;
  void shown(const shell::Place& place) override;
  // Writes the place last shown, when it is not written yet (enters the issue first).
  void save_pending();

 private:
  // Makes the key, reads the place kept from before and notes the issue; once.
  void enter();
  // The file is read again before each write: another reader may have noted its issue.
  void save();

  std::optional<std::filesystem::path> file_;
  desktop::ReadIssue issue_;
  bool resume_;
  Offer offer_;
  Clock clock_;
  Key key_;
  bool entered_ = false;
  std::optional<shell::Place> kept_;
  bool pending_ = false;  // a place shown and not yet written
  bool warned_ = false;
};

}  // namespace desktop
