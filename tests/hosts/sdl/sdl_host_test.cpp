// The SDL backend on SDL's dummy video and audio drivers, without a product above it: the
// window follows the video modes, the window's events reach the machine, the terminal, the
// quit signals, programs and the audio device.

#include "hosts/sdl/sdl_host.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "hosts/panel_keys.h"
#include "hosts/sdl/modal_loop.h"
#include "os/program_file.h"
#include "support/sdl_events.h"
#include "support/test_machine.h"

namespace hosts {
namespace {

using vxtest::read_file;
using vxtest::Redirect;
using vxtest::the_window;
using SdlHostTest = vxtest::SdlTest;

TEST_F(SdlHostTest, WindowOpensAtAGraphicsModeAndClosesInTextMode) {
  SdlHost host;
  platform::Machine machine(host);
  EXPECT_FALSE(host.window_open());
  const uint8_t modes[] = {0x12, 0x13, 0x0D, 0x10, 0x12};
  for (uint8_t mode : modes) {
    SCOPED_TRACE(static_cast<int>(mode));
    machine.set_video_mode(mode);
    EXPECT_TRUE(host.window_open());
    machine.show_pointer();
    machine.mouse_reset();
    machine.show_pointer();
    machine.present();
    machine.mouse_status();
  }
  machine.set_video_mode(0x03);
  EXPECT_FALSE(host.window_open());
  machine.set_video_mode(0x13);  // and it comes back
  EXPECT_TRUE(host.window_open());
}

// The reader's window opens at the machine's first wait after the graphics mode is set, not
// at the set, so that the wait (a picture's first paced frame) covers the opening: the frame
// the machine made before that wait is the first one shown, and each paced step after it is
// shown in its turn.
TEST_F(SdlHostTest, TheWindowOpensAtTheFirstWaitAndShowsEveryFrameFromTheFirst) {
  SdlHostOptions options;
  options.window_at_first_wait = true;
  SdlHost host(options);
  platform::Machine machine(host);
  machine.set_video_mode(0x13);
  EXPECT_TRUE(host.window_open());
  EXPECT_EQ(the_window(), nullptr);
  // Colour 1 of the DAC at `level` (grey), loaded at a retrace as a fade loads it.
  const auto load_at_retrace = [&](uint8_t level) {
    while ((machine.in(0x3DA) & 0x09) != 0x09) {
    }
    machine.out(0x3C8, 1);
    for (int i = 0; i < 3; ++i) {
      machine.out(0x3C9, level);
    }
  };
  load_at_retrace(0);
  for (uint16_t y = 0; y < 20; ++y) {
    for (uint16_t x = 0; x < 20; ++x) {
      machine.write_display(static_cast<uint16_t>(y * 320 + x), 1);
    }
  }
  EXPECT_EQ(the_window(), nullptr);
  // A pixel inside the square, as the window shows it.
  const auto shown_pixel = [&]() -> uint32_t {
    SDL_Surface* surface = SDL_GetWindowSurface(the_window());
    EXPECT_NE(surface, nullptr);
    EXPECT_EQ(surface->format->BytesPerPixel, 4);
    return static_cast<const uint32_t*>(surface->pixels)[10 * surface->pitch / 4 + 10] & 0xFFFFFF;
  };
  machine.wait_frame();  // the first wait: the window opens and shows the square black
  ASSERT_NE(the_window(), nullptr);
  EXPECT_EQ(host.shown_frames(), 1u);
  EXPECT_EQ(shown_pixel(), 0u);
  // Each step after it is shown: the square grows lighter at each.
  uint32_t before = 0;
  for (uint8_t level = 1; level <= 4; ++level) {
    load_at_retrace(level);
    machine.mouse_status();  // the screen as the machine left it, shown before input
    EXPECT_GE(host.shown_frames(), 1u + level);
    EXPECT_GT(shown_pixel(), before);
    before = shown_pixel();
  }
}

TEST_F(SdlHostTest, HostEventsReachTheMachine) {
  SdlHost host;
  platform::Machine machine(host);
  machine.set_video_mode(0x12);
  machine.present();
  SDL_Window* window = the_window();
  ASSERT_NE(window, nullptr);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w % 640, 0);
  EXPECT_EQ(w * 3, h * 4);

  platform::MouseDriver::Status s = deliver(machine, motion(w / 2, h / 2));
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 240);
  s = deliver(machine, motion(w - 1, h - 1));
  EXPECT_EQ(s.x, 639);
  EXPECT_EQ(s.y, 479);
  s = deliver(machine, motion(w + 50, -50));  // outside: clamped into the driver's ranges
  EXPECT_EQ(s.x, 639);
  EXPECT_EQ(s.y, 0);

  // A read with nothing new waits for an event with no timeout of its own: one that
  // carries nothing (as a wake of event_wake.h does) is queued for it.
  auto idle_read = [&] {
    SDL_Event nothing{};
    nothing.type = SDL_USEREVENT;
    SDL_PushEvent(&nothing);
    return machine.mouse_status();
  };
  auto after_hold = [&] {
    idle_read();
    idle_read();
  };
  // A press waits until the move before it has been read twice; a release until its press
  // has (see below).
  const int px = w + 50;
  const int py = -50;
  s = deliver(machine, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, px, py));
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(idle_read().buttons, 2);
  s = deliver(machine, button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, px, py));
  EXPECT_EQ(s.buttons, 3);
  after_hold();
  s = deliver(machine, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, px, py));
  EXPECT_EQ(s.buttons, 1);
  s = deliver(machine, button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, px, py));
  EXPECT_EQ(s.buttons, 0);

  // A click quicker than a poll: the press is seen by both reads of the poll that finds
  // it, and the release only after that.
  SDL_Event down = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, px, py);
  SDL_Event up = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, px, py);
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
  EXPECT_EQ(machine.mouse_status().buttons, 4);
  EXPECT_EQ(machine.mouse_status().buttons, 4);
  after_hold();
  EXPECT_EQ(idle_read().buttons, 0);

  // A tap on a touch screen, or a pointer warped and clicked at once: the pointer jumps to
  // where the press is, in the same moment. The reader reads it there twice before the
  // press lands, so that it lights the line under it before the press follows that line.
  down = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, w / 4, h / 4);
  up = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, w / 4, h / 4);
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
  int reads_there_unpressed = 0;
  for (int i = 0; i < 8 && (s = machine.mouse_status()).buttons == 0; ++i) {
    EXPECT_EQ(s.x, 160);
    EXPECT_EQ(s.y, 120);
    ++reads_there_unpressed;
  }
  EXPECT_EQ(s.buttons, 1);
  EXPECT_GE(reads_there_unpressed, 2);
  int reads_pressed = 1;
  for (int i = 0; i < 8 && (s = machine.mouse_status()).buttons == 1; ++i) {
    ++reads_pressed;
  }
  EXPECT_EQ(s.buttons, 0);
  EXPECT_GE(reads_pressed, 2);

  auto shift_flags = [&] { return machine.memory().read8(0x40, 0x17) & 3; };
  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
  EXPECT_EQ(shift_flags(), 2);
  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT));
  EXPECT_EQ(shift_flags(), 3);
  after_hold();
  deliver(machine, key(SDL_KEYUP, SDL_SCANCODE_LSHIFT));
  EXPECT_EQ(shift_flags(), 1);
  deliver(machine, key(SDL_KEYUP, SDL_SCANCODE_RSHIFT));
  EXPECT_EQ(shift_flags(), 0);
  SDL_Event shift_down = key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
  SDL_PushEvent(&shift_down);
  deliver(machine, key(SDL_KEYUP, SDL_SCANCODE_RSHIFT));
  EXPECT_EQ(shift_flags(), 1);
  after_hold();
  idle_read();
  EXPECT_EQ(shift_flags(), 0);

  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_UP));
  SDL_Event repeat = key(SDL_KEYDOWN, SDL_SCANCODE_UP);
  repeat.key.repeat = 1;
  deliver(machine, repeat);
  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_7));
  EXPECT_EQ(machine.keyboard().wait_key(), 0x4800);
  EXPECT_EQ(machine.keyboard().wait_key(), 0x4800);
  EXPECT_EQ(machine.keyboard().wait_key(), 0x0837);
  EXPECT_EQ(machine.memory().read16(0x40, 0x1A), machine.memory().read16(0x40, 0x1C));

  EXPECT_FALSE(machine.quit_requested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  deliver(machine, quit);
  EXPECT_TRUE(machine.quit_requested());
}

TEST_F(SdlHostTest, WithoutADisplayTheFirstGraphicsModeEndsCleanly) {
  // An unknown driver fails SDL's start; with no driver asked for and no display, SDL
  // would fall back to its invisible one, which must count as no display too.
  // Where the window opens at the first wait after the set, the process ends there.
  const std::pair<const char*, bool> cases[] = {
      {"no-such-driver", false}, {nullptr, false}, {"no-such-driver", true}, {nullptr, true}};
  for (const auto& [driver, at_first_wait] : cases) {
    SCOPED_TRACE(driver ? driver : "none asked for");
    SCOPED_TRACE(at_first_wait ? "at the first wait" : "at the mode set");
    if (driver) {
      setenv("SDL_VIDEODRIVER", driver, 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    vxtest::TempDir dir;
    SdlHostOptions options;
    options.window_at_first_wait = at_first_wait;
    SdlHost host(options);
    platform::Machine machine(host);
    {
      Redirect err(STDERR_FILENO, dir.path() / "err", O_WRONLY | O_CREAT | O_TRUNC);
      try {
        machine.set_video_mode(0x12);
        if (at_first_wait) {
          machine.present();
          machine.wait_frame();
        }
        ADD_FAILURE() << "no ProcessExit";
      } catch (const platform::ProcessExit& exit) {
        EXPECT_EQ(exit.status, 1);
      }
    }
    // Libraries SDL tries may have said something first; ours is the last line.
    const std::string err = read_file(dir.path() / "err");
    const size_t line = err.rfind('\n', err.size() >= 2 ? err.size() - 2 : 0);
    const std::string last = err.substr(line == std::string::npos ? 0 : line + 1);
    EXPECT_EQ(last.rfind("vellaxo: cannot open a window: ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_FALSE(host.window_open());
  }
}

TEST_F(SdlHostTest, TextModeInTheWindowAnswersFromTheWindow) {
  vxtest::TempDir dir;
  SdlHostOptions options;
  options.text_in_window = true;
  SdlHost host(options);
  int keys[3] = {};
  {
    Redirect out(STDOUT_FILENO, dir.path() / "out", O_WRONLY | O_CREAT | O_TRUNC);
    host.text_write("Vellaxo config\r\n");
    EXPECT_TRUE(host.window_open()) << "the text screen opened the window";
    host.text_write("Hááát...: ");
    SDL_Event shift = key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
    SDL_PushEvent(&shift);  // no character: not an answer
    // The key where a US keyboard has its 7 is no answer by itself: the character it typed
    // is (on a French keyboard that key types è, and 7 only with Shift).
    SDL_Event seven_key = key(SDL_KEYDOWN, SDL_SCANCODE_7);
    SDL_PushEvent(&seven_key);
    SDL_Event seven{};
    seven.type = SDL_TEXTINPUT;
    std::strcpy(seven.text.text, "7");
    SDL_PushEvent(&seven);
    keys[0] = host.text_read_key();
    SDL_Event ctrl_c = key(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL);
    SDL_PushEvent(&ctrl_c);
    keys[1] = host.text_read_key();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    keys[2] = host.text_read_key();
  }
  EXPECT_EQ(keys[0], '7');
  EXPECT_EQ(keys[1], -1) << "Ctrl+C ends the input as at a terminal";
  EXPECT_EQ(keys[2], -1) << "closing the window ends the input";
  EXPECT_EQ(read_file(dir.path() / "out"), "Vellaxo config\r\nHááát...: ")
      << "standard output still gets the bytes";
  // The goodbye in the window ends at a click (or a key, closing, three seconds).
  SDL_Event click = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  SDL_PushEvent(&click);
  host.linger("", true);
  EXPECT_FALSE(host.window_open());
}

TEST_F(SdlHostTest, PanelKeysFromTheKeyboardAndTheWheel) {
  SdlHost host;
  platform::Machine machine(host);
  machine.set_video_mode(0x12);
  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN));
  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  deliver(machine, key(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL));  // not a panel key
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  deliver(machine, wheel);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling: the same turn
  deliver(machine, wheel);
  EXPECT_EQ(machine.panel_keys().take(), platform::PanelKey::kNextPage);
  EXPECT_EQ(machine.panel_keys().take(), platform::PanelKey::kQuit);
  EXPECT_EQ(machine.panel_keys().take(), platform::PanelKey::kPreviousPage);
  EXPECT_EQ(machine.panel_keys().take(), platform::PanelKey::kNextPage);
  EXPECT_EQ(machine.panel_keys().take(), std::nullopt);
}

TEST_F(SdlHostTest, TheClickThatFocusesTheWindowIsNoPress) {
  SdlHost host;
  platform::Machine machine(host);
  machine.set_video_mode(0x12);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  focus.window.windowID = SDL_GetWindowID(the_window());
  deliver(machine, focus);
  const SDL_Event down = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  const SDL_Event up = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  EXPECT_EQ(deliver(machine, down).buttons, 0);
  EXPECT_EQ(deliver(machine, up).buttons, 0);
  // A click of its own, later (not a timing check: any longer wait passes too).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(deliver(machine, down).buttons, 1);
}

TEST_F(SdlHostTest, TerminalWritesAndReadsBytes) {
  vxtest::TempDir dir;
  { std::ofstream(dir.path() / "in", std::ios::binary) << "7\xE1x"; }
  SdlHost host;
  int keys[4] = {};
  {
    Redirect out(STDOUT_FILENO, dir.path() / "out", O_WRONLY | O_CREAT | O_TRUNC);
    Redirect in(STDIN_FILENO, dir.path() / "in", O_RDONLY);
    host.text_write("Vellaxo config\r\n");
    host.text_clear(true);  // not a terminal: nothing
    host.text_write("Hááát...: ");
    for (int& k : keys) {
      k = host.text_read_key();
    }
  }
  EXPECT_EQ(read_file(dir.path() / "out"), "Vellaxo config\r\nHááát...: ");
  EXPECT_EQ(keys[0], '7');
  EXPECT_EQ(keys[1], 0xE1);
  EXPECT_EQ(keys[2], 'x');
  EXPECT_EQ(keys[3], -1);
}

TEST_F(SdlHostTest, InterruptSignalAsksToQuit) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    SdlHost host;
    platform::Machine machine(host);
    machine.mouse_status();
    EXPECT_FALSE(machine.quit_requested());
    std::raise(sig);
    EXPECT_EQ(host.text_read_key(), -1);  // the first-run dialog's key wait ends
    machine.mouse_status();
    EXPECT_TRUE(machine.quit_requested());
  }
}

// A still page waits for events with no timeout of its own: a quit signal ends that wait,
// whichever thread it comes to (a signal sent to the process may land on the audio thread;
// here it is the signalling thread's own, or the waiting thread's).
TEST_F(SdlHostTest, AQuitSignalEndsTheWaitOfAStillPage) {
  for (const bool own_thread : {true, false}) {
    SCOPED_TRACE(own_thread ? "on another thread" : "on the waiting thread");
    SdlHost host;
    platform::Machine machine(host);
    machine.set_video_mode(0x12);
    machine.mouse_reset();
    const pthread_t waiting = pthread_self();
    std::atomic<bool> ended{false};
    std::atomic<bool> rescued{false};
    std::thread signaller([&] {
      // Most likely inside the wait by then; sent before it, the signal ends it as well.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (own_thread) {
        std::raise(SIGTERM);
      } else {
        pthread_kill(waiting, SIGTERM);
      }
      // Should the wait go on, the test still ends, failed: a generous bound, no timing.
      for (int i = 0; i < 600 && !ended.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!ended.load()) {
        rescued.store(true);
        push_quit();
      }
    });
    while (!machine.quit_requested()) {
      machine.mouse_status();  // the screen shown, then idle reads that wait
    }
    ended.store(true);
    signaller.join();
    EXPECT_FALSE(rescued.load()) << "the signal did not end the wait";
  }
}

// While a program of a program link runs, closing the window or a signal ends it and then
// the reader, as its quit button does.
TEST_F(SdlHostTest, ClosingTheWindowOrASignalEndsARunningProgram) {
  vxtest::TempDir dir;
  const std::filesystem::path program = dir.path() / "SLEEPER";
  std::ofstream(program) << "#!/bin/sh\nexec sleep 30\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "window closed");
    SdlHost host;
    platform::Machine machine(host);
    machine.set_video_mode(0x12);
    machine.mouse_reset();
    if (by_signal) {
      std::raise(SIGTERM);
    } else {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    std::string reason;
    const auto file = os::ProgramFile::open(dir.path(), program, &reason);
    ASSERT_TRUE(file) << reason;
    EXPECT_EQ(host.run_program(*file), 128 + SIGTERM);
    machine.mouse_status();
    EXPECT_TRUE(machine.quit_requested());
  }
}

TEST_F(SdlHostTest, AudioPullsUntilStopped) {
  SdlHost host;
  std::atomic<uint64_t> pulled{0};
  std::atomic<bool> filled_with_size{true};
  ASSERT_TRUE(host.start_audio(11025, [&](uint8_t* buffer, size_t n) {
    if (n == 0 || buffer == nullptr) {
      filled_with_size = false;
    }
    for (size_t i = 0; i < n; ++i) {
      buffer[i] = 0x80;
    }
    pulled += n;
  }));
  // Waits for the device's thread to ask for samples (not a timing check: any delay passes).
  for (int i = 0; i < 1000 && pulled.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(pulled.load(), 0u);
  host.stop_audio();
  const uint64_t at_stop = pulled.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(pulled.load(), at_stop);
  EXPECT_TRUE(filled_with_size.load());
  // It starts again after a stop.
  EXPECT_TRUE(host.start_audio(8000, [&](uint8_t*, size_t n) { pulled += n; }));
  host.stop_audio();
}

// The audio device SDL has playing now, or 0 (ids are small numbers handed out in turn).
SDL_AudioDeviceID playing_device() {
  for (SDL_AudioDeviceID id = 1; id < 64; ++id) {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
      return id;
    }
  }
  return 0;
}

// Waits until `count` passes `than` (not a timing check: any delay passes).
void wait_past(const std::atomic<uint64_t>& count, uint64_t than) {
  for (int i = 0; i < 1000 && count.load() <= than; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(SdlHostTest, ALostAudioDeviceIsReplacedAndTheSongGoesOn) {
  // The device going away reaches the host as SDL's event, with or without a window.
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window);
    vxtest::TempDir dir;
    SdlHost host;
    platform::Machine machine(host);
    if (window) {
      machine.set_video_mode(0x12);
    }
    std::atomic<uint64_t> pulled{0};
    uint8_t phase = 0;  // the song's place: only the audio thread touches it
    ASSERT_TRUE(host.start_audio(11025, [&](uint8_t* buffer, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        buffer[i] = phase++;
      }
      pulled += n;
    }));
    wait_past(pulled, 0);
    {
      Redirect err(STDERR_FILENO, dir.path() / "err", O_WRONLY | O_CREAT | O_TRUNC);
      for (int loss = 0; loss < 2; ++loss) {
        const SDL_AudioDeviceID lost = playing_device();
        ASSERT_NE(lost, 0u);
        SDL_Event removed{};
        removed.type = SDL_AUDIODEVICEREMOVED;
        removed.adevice.which = lost;
        removed.adevice.iscapture = 0;
        ASSERT_EQ(SDL_PushEvent(&removed), 1) << SDL_GetError();
        machine.mouse_status();
        // A device plays again (SDL may hand out the same id), pulling the same song on
        // from where it was.
        EXPECT_NE(playing_device(), 0u);
        const uint64_t at_loss = pulled.load();
        wait_past(pulled, at_loss);
        EXPECT_GT(pulled.load(), at_loss);
      }
      // A capture device or one not ours going away changes nothing.
      const SDL_AudioDeviceID ours = playing_device();
      SDL_Event other{};
      other.type = SDL_AUDIODEVICEREMOVED;
      other.adevice.which = ours + 1;
      ASSERT_EQ(SDL_PushEvent(&other), 1);
      other.adevice.which = ours;
      other.adevice.iscapture = 1;
      ASSERT_EQ(SDL_PushEvent(&other), 1);
      machine.mouse_status();
      EXPECT_EQ(playing_device(), ours);
      host.stop_audio();
    }
    // Said once, however often it happens.
    EXPECT_EQ(read_file(dir.path() / "err"),
              "vellaxo: the audio device went away; playing on the default one.\n");
  }
}

TEST_F(SdlHostTest, WithoutAnAudioDeviceItSaysSoOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  vxtest::TempDir dir;
  SdlHost host;
  {
    Redirect err(STDERR_FILENO, dir.path() / "err", O_WRONLY | O_CREAT | O_TRUNC);
    EXPECT_FALSE(host.start_audio(22000, [](uint8_t*, size_t) {}));
    EXPECT_FALSE(host.start_audio(22000, [](uint8_t*, size_t) {}));
  }
  EXPECT_EQ(read_file(dir.path() / "err"), "vellaxo: no audio device; the music stays silent.\n");
}

}  // namespace
}  // namespace hosts
