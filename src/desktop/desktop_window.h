#pragma once
// The window the desktop model (desktop_reader.h) runs in, as the model sees it: the one way
// from the model down to what shows things, free of SDL. desktop/sdl/sdl_desktop.h answers it
// on the SDL backend: the window's and the sound's own keys, words for the user, the desktop's
// own screens drawn over the window (the box of the keys, the issue shelf, the offer to go back,
// the program question and its notice) and text mode shown in the window. Each screen gives
// the window back as it was, and the keys and buttons pressed meanwhile reach nothing behind.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/program_consent.h"
#include "desktop/reader_actions.h"
#include "desktop/shelf/issue_shelf.h"
#include "hosts/program_question.h"
#include "hosts/window_geometry.h"

namespace desktop {

class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;

  // --- The window's and the sound's own actions -------------------------------------------
  // Carries out kMute, kLouder, kSofter, kFullscreen or kMagnifier.
  virtual void act(Action action) = 0;
  // Saves the screen shown as a PNG file in `folder` (the issue's), else in the pictures
  // folder, and says where on standard error.
  virtual void save_screenshot(const std::filesystem::path& folder) = 0;

  // --- Words for the user --------------------------------------------------------------------
  // A short word behind the window's title ("page copied"); empty takes it away.
  virtual void set_title_note(const std::string& note) = 0;
  // Puts UTF-8 text on the clipboard and in the primary selection; false when it could not.
  virtual bool copy_text(const std::string& utf8) = 0;

  // --- The desktop's own screens over the window ---------------------------------------------
  // The box of the keys, until a key or a click.
  virtual void show_keys_help(const std::vector<std::string>& lines) = 0;
  // The issue shelf until a path that passes `check` is chosen or it is closed; over the
  // screen shown, or on the text screen in the window.
  virtual ShelfOutcome run_shelf(IssueShelf& shelf, const IssueCheck& check) = 0;
  // A box over the screen asking `lines` (UTF-8); true when accepted.
  virtual bool offer(const std::vector<std::string>& lines) = 0;
  // The question before a program runs; nothing when there is no window to ask it in.
  virtual std::optional<ConsentOutcome> ask_program(const hosts::ProgramQuestion& question) = 0;
  // A short notice over the screen, for a few seconds or until a key or a click.
  virtual void show_notice(const std::vector<std::string>& lines) = 0;

  // --- Text mode in the window -----------------------------------------------------------------
  // For a start with nothing to read and no terminal to say it on: `utf8` (lines ended by
  // \n) on the text screen in the window until a key, a click or the window's closing.
  virtual void show_message(std::string_view utf8) = 0;
  // Text mode is shown in the window from now on (the next issue read on the same window, the
  // shelf at start); false when no window opens.
  virtual bool show_text_in_window() = 0;
  // At the end of the run: the goodbye (`goodbye`) and a `cause` of a failed run stay on the
  // text screen in the window for a while (hosts/sdl/sdl_host.h: linger).
  virtual void linger(std::string_view cause, bool goodbye) = 0;

  // --- What the window and the sound are now, for the settings kept --------------------------
  virtual hosts::WindowGeometry geometry() const = 0;
  virtual int volume() const = 0;
  virtual bool muted() const = 0;
};

}  // namespace desktop
