#pragma once
// The desktop reader on SDL: the backend (hosts/sdl/sdl_host.h), the model
// (desktop/desktop_reader.h) and the model's own screens drawn with SDL (sdl_shelf.h,
// sdl_consent.h, sdl_keys_help.h), put together in one place. It answers the backend's
// questions (hosts::SdlProduct) by handing them to the model in its own terms, and the
// model's (DesktopWindow) with the backend's window and sound: neither of the two knows the
// other.

#include "desktop/desktop_reader.h"
#include "desktop/desktop_window.h"
#include "desktop/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_product.h"

namespace desktop {

class SdlDesktop : public hosts::SdlProduct, public DesktopWindow {
 public:
  // The backend's options from the run's settings: the window opens at the machine's first
  // wait after a graphics mode set, unless `window_at_first_wait` is false (a test that looks
  // at the window right after the set).
  explicit SdlDesktop(DesktopRun run, bool window_at_first_wait = true);
  ~SdlDesktop() override;
  SdlDesktop(const SdlDesktop&) = delete;
  SdlDesktop& operator=(const SdlDesktop&) = delete;

  int read_issues() { return model_.read_issues(); }
  hosts::SdlHost& host() { return host_; }
  DesktopReader& model() { return model_; }

  // hosts::SdlProduct.
  KeyMeaning key_down(const SDL_KeyboardEvent& key, const SDL_Event* next,
                      platform::InputSink* input) override;
  bool key_waits(const SDL_KeyboardEvent& key) override;
  void pointer_used() override { model_.pointer_used(); }
  void pointer_read(platform::InputSink& input) override { model_.pointer_read(input); }
  void after_events(platform::InputSink& input) override { model_.after_events(input); }
  void idle() override { model_.idle(); }
  uint64_t next_deadline_us() override { return model_.next_deadline_us(); }
  bool shows_text_page() override { return model_.shows_text_page(); }
  bool confirm_program(const os::ProgramFile& program, std::string_view dos_path,
                       bool fenced) override {
    return model_.confirm_program(program, dos_path, fenced);
  }
  std::vector<std::string> fence_files(const os::ProgramFile& program) override {
    return model_.fence_files(program);
  }

  // DesktopWindow.
  void act(Action action) override;
  void save_screenshot(const std::filesystem::path& folder) override;
  void set_title_note(const std::string& note) override;
  bool copy_text(const std::string& utf8) override;
  void show_keys_help(const std::vector<std::string>& lines) override;
  ShelfOutcome run_shelf(IssueShelf& shelf, const IssueCheck& check) override;
  bool offer(const std::vector<std::string>& lines) override;
  std::optional<ConsentOutcome> ask_program(const hosts::ProgramQuestion& question) override;
  void show_notice(const std::vector<std::string>& lines) override;
  void show_message(std::string_view utf8) override { host_.show_message(utf8); }
  bool show_text_in_window() override { return host_.show_text_in_window(); }
  void linger(std::string_view cause, bool goodbye) override { host_.linger(cause, goodbye); }
  hosts::WindowGeometry geometry() const override { return host_.window_geometry(); }
  int volume() const override;
  bool muted() const override;

 private:
  SdlKeyNames key_names_;
  hosts::SdlHost host_;
  DesktopReader model_;
};

// The desktop reader's run once its command line is read (main.cpp): the status it ends with.
int read_issues(const CommandLine& command_line, const SettingsPlace& place);

}  // namespace desktop
