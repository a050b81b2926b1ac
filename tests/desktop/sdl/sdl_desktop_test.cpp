// The desktop reader on the SDL backend (sdl_desktop.h), on SDL's dummy video and audio
// drivers: the keys as the table of actions and the settings bind them, the screenshot key,
// and the question before a program runs.

#include "desktop/sdl/sdl_desktop.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/consent_dialog.h"
#include "os/png.h"
#include "os/program_file.h"
#include "support/sdl_events.h"
#include "support/test_machine.h"

namespace desktop {
namespace {

using vxtest::the_window;

// The window opens at the mode set, so that a test can look at it right after.
constexpr bool kWindowAtModeSet = false;

// The desktop of `run` over the reader screen, its pointer set up and nothing queued: where a
// program link's question comes.
struct OnTheReaderScreen {
  explicit OnTheReaderScreen(const DesktopRun& run) : desktop(run, kWindowAtModeSet) {
    machine.set_video_mode(0x12);
    machine.mouse_reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  SdlDesktop desktop;
  hosts::SdlHost& host = desktop.host();
  platform::Machine machine{host};
};

class SdlDesktopTest : public vxtest::SdlTest {
 protected:
  // A run of the issue in `folder` (none: no issue), with the default settings and no
  // settings file or state kept.
  static DesktopRun run_in(const std::filesystem::path& folder) {
    DesktopRun run;
    if (!folder.empty()) {
      run.found = find_issue(folder.string());
      run.start_folder = folder;
    }
    return run;
  }
  // Types `keys` from another thread once the question has been shown and has settled, as
  // a person who read it would (input before then is dropped).
  static std::thread type_once_seen(std::vector<SDL_Scancode> keys) {
    return std::thread([keys] {
      if (keys.empty()) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(ConsentDialog::kSettleMs + 500));
      for (const SDL_Scancode scan : keys) {
        SDL_Event down = key(SDL_KEYDOWN, scan);
        SDL_PushEvent(&down);  // stamped with the time it is pushed
      }
    });
  }
};

// The host's own keys go by what the layout puts on a key, not by its position; while the
// program waits for the button, Enter, Space and Esc are a tap of it, never a hold.
TEST_F(SdlDesktopTest, OwnKeysFollowTheLayoutAndPicturesGoOnWithEnter) {
  SdlDesktop desktop(run_in({}), kWindowAtModeSet);
  platform::Machine machine(desktop.host());
  const hosts::SdlAudio& audio = desktop.host().audio();
  machine.set_video_mode(0x12);
  auto on_layout = [](SDL_Scancode scan, SDL_Keycode sym) {
    SDL_Event e = key(SDL_KEYDOWN, scan);
    e.key.keysym.sym = sym;
    return e;
  };
  deliver(machine, on_layout(SDL_SCANCODE_SEMICOLON, SDLK_m));  // M on a French keyboard
  EXPECT_TRUE(audio.muted());
  deliver(machine, on_layout(SDL_SCANCODE_M, SDLK_COMMA));  // what a French keyboard has there
  EXPECT_TRUE(audio.muted());
  deliver(machine, on_layout(SDL_SCANCODE_SLASH, SDLK_MINUS));  // - on a German keyboard
  EXPECT_EQ(audio.volume(), 90);
  deliver(machine, on_layout(SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS));  // + on a German keyboard
  EXPECT_EQ(audio.volume(), 100);
  // - on a French keyboard: SDL calls the 6 key 6, the character it types is -.
  SDL_Event six = on_layout(SDL_SCANCODE_6, SDLK_6);
  ASSERT_EQ(SDL_PushEvent(&six), 1);
  SDL_Event minus{};
  minus.type = SDL_TEXTINPUT;
  SDL_strlcpy(minus.text.text, "-", sizeof(minus.text.text));
  deliver(machine, minus);
  EXPECT_EQ(audio.volume(), 90);

  for (const SDL_Scancode go_on : {SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE}) {
    SCOPED_TRACE(SDL_GetScancodeName(go_on));
    machine.set_button_awaited(true);
    EXPECT_EQ(deliver(machine, key(SDL_KEYDOWN, go_on)).buttons, 1);
    machine.set_button_awaited(false);  // the wait saw the press and is over
    EXPECT_EQ(machine.mouse_status().buttons, 0) << "let go though the key is still held";
    EXPECT_TRUE(machine.panel_keys().empty());
  }
  // On the reader screen Enter is no button, and Space its next-page key.
  EXPECT_EQ(deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_RETURN)).buttons, 0);
  EXPECT_EQ(deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)).buttons, 0);
  EXPECT_EQ(machine.panel_keys().take(), platform::PanelKey::kNextPage);
}

// Screenshots are new files in the issue's folder: names taken by links the folder holds (to a file
// outside, or to nowhere) are skipped, and nothing is written through them.
TEST_F(SdlDesktopTest, F12SavesTheFrameInTheIssuesFolder) {
  vxtest::TempDir dir;
  vxtest::TempDir outside;
  outside.write("victim", {1, 2, 3});
  std::filesystem::create_symlink(outside.path() / "nowhere", dir.path() / "vellaxo-0001.png");
  std::filesystem::create_symlink(outside.path() / "victim", dir.path() / "vellaxo-0002.png");
  {
    SdlDesktop desktop(run_in(dir.path()), kWindowAtModeSet);
    platform::Machine machine(desktop.host());
    machine.set_video_mode(0x13);
    machine.write_display(0, 15);               // white in the BIOS colours
    machine.write_display(320 * 199 + 319, 4);  // red, bottom right
    machine.mouse_reset();
    machine.show_pointer();  // the pointer is not part of the screenshot
    machine.set_mouse_position(0, 0);
    machine.present();
    deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_F12));
    deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_F12));
  }
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "nowhere"));
  EXPECT_EQ(outside.read("victim"), (std::vector<uint8_t>{1, 2, 3}));
  os::PngImage first;
  ASSERT_TRUE(os::read_png_rgb(dir.path() / "vellaxo-0003.png", first));
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.height, 200);
  EXPECT_EQ(first.pixels[0], 0xFFFFFFu);
  EXPECT_EQ(first.pixels[1], 0x000000u);
  EXPECT_EQ(first.pixels[320 * 200 - 1], 0xAA0000u);
  EXPECT_TRUE(std::filesystem::is_regular_file(
      std::filesystem::symlink_status(dir.path() / "vellaxo-0004.png")));
}

TEST_F(SdlDesktopTest, FullscreenTogglesWithF11AndAltEnter) {
  auto fullscreen = [] { return (SDL_GetWindowFlags(the_window()) & SDL_WINDOW_FULLSCREEN) != 0; };
  {
    SdlDesktop desktop(run_in({}), kWindowAtModeSet);
    platform::Machine machine(desktop.host());
    machine.set_video_mode(0x12);
    ASSERT_NE(the_window(), nullptr);
    EXPECT_FALSE(fullscreen());
    deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_F11));
    EXPECT_TRUE(fullscreen());
    deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_FALSE(fullscreen());
    EXPECT_EQ(machine.memory().read16(0x40, 0x1A), machine.memory().read16(0x40, 0x1C))
        << "the keys reached the machine";
  }
  // Where the settings put the fullscreen key, it works; F11 does what they name it for.
  DesktopRun moved = run_in({});
  moved.settings.keys = {{"fullscreen", "F9"}, {"mute", "F11"}};
  SdlDesktop desktop(std::move(moved), kWindowAtModeSet);
  platform::Machine machine(desktop.host());
  machine.set_video_mode(0x12);
  ASSERT_NE(the_window(), nullptr);
  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_F11));
  EXPECT_FALSE(fullscreen());
  EXPECT_TRUE(desktop.host().audio().muted());
  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_F9));
  EXPECT_TRUE(fullscreen());
}

// Before a program runs, the host asks in the window (keys pushed ahead, as a user types
// them), unless the `programs` setting or an answer kept for the issue says.
TEST_F(SdlDesktopTest, AProgramRunsOnlyWithTheUsersWord) {
  vxtest::TempDir dir;
  dir.write("Vx#4.exe", {'M', 'Z'});
  const std::filesystem::path program = dir.path() / "HELLO";
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  struct Case {
    const char* name;
    ProgramsSetting setting;
    std::vector<SDL_Scancode> before;  // queued before the question shows
    std::vector<SDL_Scancode> keys;    // typed once it has been seen
    bool runs;
  };
  const Case cases[] = {
      {"enter cancels", ProgramsSetting::kAsk, {}, {SDL_SCANCODE_RETURN}, false},
      {"escape cancels", ProgramsSetting::kAsk, {}, {SDL_SCANCODE_ESCAPE}, false},
      {"tab enter runs", ProgramsSetting::kAsk, {}, {SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN}, true},
      {"tab space only ticks",
       ProgramsSetting::kAsk,
       {},
       {SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE},
       false},
      {"keys queued before the question answer nothing",
       ProgramsSetting::kAsk,
       {SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN},
       {SDL_SCANCODE_ESCAPE},
       false},
      {"never asks nothing", ProgramsSetting::kNever, {}, {}, false},
      {"always asks nothing", ProgramsSetting::kAlways, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopRun run = run_in(dir.path());
    run.settings.programs = c.setting;
    OnTheReaderScreen screen(run);
    hosts::SdlHost& host = screen.host;
    for (const SDL_Scancode scan : c.before) {
      SDL_Event down = key(SDL_KEYDOWN, scan);
      SDL_PushEvent(&down);
    }
    std::string reason;
    const auto file = os::ProgramFile::open(dir.path(), program, &reason);
    ASSERT_TRUE(file) << reason;
    std::thread typist = type_once_seen(c.keys);
    EXPECT_EQ(host.confirm_program(*file, "HELLO"), c.runs);
    typist.join();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 0);
  }
}

// An answer kept for the issue is not asked again, in this run or the next; closing the
// window during the question is a "no", and the reader then ends.
TEST_F(SdlDesktopTest, AKeptAnswerIsNotAskedAgainAndClosingTheWindowEnds) {
  vxtest::TempDir dir;
  vxtest::TempDir state;
  dir.write("Vx#4.exe", {'M', 'Z'});
  const std::filesystem::path program = dir.path() / "HELLO";
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  DesktopRun run = run_in(dir.path());
  run.place.state = state.path();
  std::string reason;
  const auto file = os::ProgramFile::open(dir.path(), program, &reason);
  ASSERT_TRUE(file) << reason;
  {
    OnTheReaderScreen screen(run);
    hosts::SdlHost& host = screen.host;
    // Space ticks the box, Right to Run, Enter.
    std::thread typist =
        type_once_seen({SDL_SCANCODE_SPACE, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN});
    EXPECT_TRUE(host.confirm_program(*file, "HELLO"));
    typist.join();
  }
  {
    OnTheReaderScreen screen(run);
    hosts::SdlHost& host = screen.host;
    SDL_Event escape = key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);  // would say no, if asked
    SDL_PushEvent(&escape);
    EXPECT_TRUE(host.confirm_program(*file, "HELLO"));
  }
  run.place.state.reset();
  OnTheReaderScreen screen(run);
  hosts::SdlHost& host = screen.host;
  platform::Machine& machine = screen.machine;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(host.confirm_program(*file, "HELLO"));
  machine.mouse_status();
  EXPECT_TRUE(machine.quit_requested());
}

}  // namespace
}  // namespace desktop
