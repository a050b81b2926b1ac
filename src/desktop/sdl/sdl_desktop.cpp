/*
 * Joins the SDL backend to the reader model. SdlDesktop serves as the backend's SdlProduct,
 * forwarding key and pointer questions to the DesktopReader, and as the model's DesktopWindow,
 * carrying out its requests with the host's window, sound and the clipboard. Construction order
 * matters: host_ is built first from the run's settings and given this, then model_ takes the run
 * by move together with host_, this and key_names_. After the shelf, the offer and the program
 * question, host_.let_go() is called before the model reads input again.
 */
#include "desktop/sdl/sdl_desktop.h"

#include <SDL.h>

#include "desktop/sdl/sdl_consent.h"
#include "desktop/sdl/sdl_keys_help.h"
#include "desktop/sdl/sdl_shelf.h"
#include "desktop/user_language.h"

namespace desktop {
namespace {

// The volume keys' step, in percent.
constexpr int kVolumeStep = 10;

// Copies the run's settings into the backend's option groups. The hints' language is read once,
// here, when the options are made.
hosts::SdlHostOptions backend_options(const DesktopRun& run, bool window_at_first_wait) {
  const Settings& s = run.settings;
  return {.text_in_window = run.text_in_window,
          .window = {.geometry = s.window,
                     .scale = s.scale,
                     .screenshot_43 = s.screenshot_43,
                     .high_contrast = s.high_contrast},
          .audio = {.volume = s.volume,
                    .muted = s.mute,
                    .mute_unfocused = s.mute_unfocused,
                    .buffer = s.buffer},
          .window_at_first_wait = window_at_first_wait,
          .hints_in_hungarian = user_reads_hungarian()};
}

// Each named model key use maps to the backend meaning of the same name. kMachine, and any value
// outside the listed cases, gives kMachine.
hosts::SdlProduct::KeyMeaning meaning(DesktopReader::KeyUse use) {
  using Meaning = hosts::SdlProduct::KeyMeaning;
  switch (use) {
    case DesktopReader::KeyUse::kTaken:
      return Meaning::kTaken;
    case DesktopReader::KeyUse::kTapButton:
      return Meaning::kTapButton;
    case DesktopReader::KeyUse::kFollowLink:
      return Meaning::kFollowLink;
    case DesktopReader::KeyUse::kHoldShift:
      return Meaning::kHoldShift;
    case DesktopReader::KeyUse::kMachine:
      break;
  }
  return Meaning::kMachine;
}

}  // namespace

// backend_options reads run before model_ moves it away; this is sound only because host_ is
// declared before model_.
SdlDesktop::SdlDesktop(DesktopRun run, bool window_at_first_wait)
    : host_(backend_options(run, window_at_first_wait), this),
      model_(std::move(run), host_, *this, key_names_) {}

SdlDesktop::~SdlDesktop() = default;

hosts::SdlProduct::KeyMeaning SdlDesktop::key_down(const SDL_KeyboardEvent& key,
                                                   const SDL_Event* next,
                                                   platform::InputSink* input) {
  return meaning(model_.key_down(key_press(key, next), input));
}

bool SdlDesktop::key_waits(const SDL_KeyboardEvent& key) {
  return model_.key_waits(key_press(key));
}

void SdlDesktop::act(Action action) {
  hosts::SdlAudio& audio = host_.audio();
  // Only sound and window actions are handled here. Each volume key moves by kVolumeStep, so 50
  // becomes 60 or 40; any bounds are left to SdlAudio.
  switch (action) {
    case Action::kMute:
      audio.set_muted(!audio.muted());
      break;
    case Action::kLouder:
      audio.set_volume(audio.volume() + kVolumeStep);
      break;
    case Action::kSofter:
      audio.set_volume(audio.volume() - kVolumeStep);
      break;
    case Action::kFullscreen:
      host_.window().toggle_fullscreen();
      break;
    case Action::kMagnifier:
      host_.window().toggle_magnifier();
      break;
    default:
      break;  // not the window's nor the sound's
  }
}

void SdlDesktop::save_screenshot(const std::filesystem::path& folder) {
  host_.window().save_screenshot(folder);
}

void SdlDesktop::set_title_note(const std::string& note) {
  host_.window().set_title_note(note);
}

bool SdlDesktop::copy_text(const std::string& utf8) {
  // The result depends on the clipboard alone. The primary selection, set too where SDL 2.26 or
  // newer provides it, does not affect the result.
  const bool copied = SDL_SetClipboardText(utf8.c_str()) == 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
  SDL_SetPrimarySelectionText(utf8.c_str());
#endif
  return copied;
}

void SdlDesktop::show_keys_help(const std::vector<std::string>& lines) {
  desktop::show_keys_help(host_.window(), lines);
}

ShelfOutcome SdlDesktop::run_shelf(IssueShelf& shelf, const IssueCheck& check) {
  const ShelfOutcome outcome = desktop::run_shelf(host_.window(), shelf, check, model_.keys());
  // Keys still held when the shelf closed are let go of, so that they do not reach the page.
  host_.let_go();
  return outcome;
}

bool SdlDesktop::offer(const std::vector<std::string>& lines) {
  // The window is opened first if it is not open yet, whatever open_window_now returns. Only an
  // offer that is accepted and not quit counts as yes.
  host_.open_window_now();
  const OfferOutcome outcome = offer_in_window(host_.window(), lines, model_.keys());
  host_.let_go();
  return outcome.accepted && !outcome.quit;
}

std::optional<ConsentOutcome> SdlDesktop::ask_program(const hosts::ProgramQuestion& question) {
  // When no window can be opened, there is no outcome at all (nullopt), which is different from a
  // default outcome.
  if (!host_.open_window_now()) {
    return std::nullopt;
  }
  const ConsentOutcome outcome = ask_in_window(host_.window(), question, model_.keys());
  host_.let_go();
  return outcome;
}

void SdlDesktop::show_notice(const std::vector<std::string>& lines) {
  // Unlike the other screens, this opens no window and calls no let_go; on a closed window it
  // returns at once.
  show_notice_in_window(host_.window(), lines);
}

int SdlDesktop::volume() const {
  return host_.audio().volume();
}

bool SdlDesktop::muted() const {
  return host_.audio().muted();
}

int read_issues(const CommandLine& command_line, const SettingsPlace& place) {
  int status = 0;
  // When start_run gives no run, it has filled status, and that status is returned as it is.
  std::optional<DesktopRun> run = start_run(command_line, place, status);
  if (!run) {
    return status;
  }
  SdlDesktop desktop(std::move(*run));
  return desktop.read_issues();
}

}  // namespace desktop
