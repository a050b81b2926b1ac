// ShowPicture and the intro: the pointer kept and restored, the pointer set up again only
// after a 256-colour picture, the music started once, and the button wait.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "container/container_writer.h"
#include "hosts/headless/headless_host.h"
#include "picture/picture_rig.h"
#include "picture/pictures.h"
#include "screen/palette.h"
#include "support/test_machine.h"
#include "tools/rig/engine.h"

namespace {

using vxtest::build_picture;
using vxtest::RawPicture;
using vxtest::solid_body;

std::vector<uint8_t> picture_bytes(uint8_t planes) {
  RawPicture p;
  p.planes = planes;
  p.cmap = std::vector<uint8_t>(planes == 8 ? 768 : 48, 0xC0);
  p.body = planes == 8 ? solid_body(320, 200, 7) : solid_body(40, 800, 7);
  return build_picture(p);
}

// The reader's viewer on the rig's engine over a folder of the test's own, recording what it asks
// of the reader (the music started, the article shown again) and counting the pointer reads.
struct ViewerRig {
  vxtest::TempDir dir;
  hosts::HeadlessHost host;
  rig::Engine engine{{.folder = dir.path(),
                      .host = &host,
                      .viewer = {[this] {
                                   ++music_starts;
                                   polls_at_music = polls;
                                   faded_in_at_music = palette.current() == palette.target() &&
                                                       machine().vga().mode() != 0x12;
                                   calls.push_back("music");
                                 },
                                 [this] { calls.push_back("article"); }}}};
  screen::Palette& palette = engine.palette();
  picture::Pictures& pictures = engine.viewer();
  int polls = 0;
  int music_starts = 0;
  int polls_at_music = -1;
  bool faded_in_at_music = false;
  std::vector<std::string> calls;
  std::function<void(int)> on_poll;  // the poll number, from 1

  ViewerRig() {
    container::write_container(dir.path() / "Vx#4.exe", {{"BEGIN.LBM", picture_bytes(4)},
                                                         {"PIC16.LBM", picture_bytes(4)},
                                                         {"PIC256.LBM", picture_bytes(8)}});
    host.set_poll_hook([this](platform::InputSink&) {
      ++polls;
      if (polls > 10000) {
        throw std::runtime_error("the wait never ended");
      }
      if (on_poll) {
        on_poll(polls);
      }
    });
    // The pointer as start-up leaves it; the driver's own mickey ratio marks "not set up".
    machine().mouse_reset();
    machine().set_mouse_position(300, 200);
  }
  platform::Machine& machine() { return engine.machine(); }
  platform::MouseDriver& mouse() { return machine().mouse_driver(); }
};

// The button goes down at the third pointer read of the wait and the pointer moves.
void press_later(ViewerRig& rig) {
  rig.on_poll = [&rig](int n) {
    if (n == 3) {
      rig.mouse().host_move_to(500, 400);
      rig.mouse().host_set_buttons(1);
    }
  };
}

TEST(show_picture, PointerKeptAndSetUpAgainOnlyAfter256Colours) {
  for (const auto& [name, set_up] :
       {std::pair{"PIC16.LBM", false}, std::pair{"PIC256.LBM", true}}) {
    SCOPED_TRACE(name);
    ViewerRig rig;
    press_later(rig);
    rig.pictures.show_picture(name);
    const auto status = rig.mouse().status();
    EXPECT_EQ(status.x, 300);
    EXPECT_EQ(status.y, 200);
    EXPECT_TRUE(rig.mouse().pointer_visible());
    // SetUpPointer sets the ratio to 10:10; the driver's reset leaves 8:16.
    EXPECT_EQ(rig.mouse().mickeys_x(), set_up ? 10 : 8);
    EXPECT_EQ(rig.mouse().min_y(), set_up ? 47 : 0);
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"music", "article"}));  // intro not shown yet
    EXPECT_EQ(rig.machine().vga().mode(), 0x12);
    EXPECT_FALSE(rig.palette.is_dark());
  }
}

TEST(show_picture, IntroStartsTheMusicOnceAfterTheFadeIn) {
  ViewerRig rig;
  press_later(rig);
  EXPECT_TRUE(rig.pictures.music_after_picture());
  rig.pictures.show_intro_picture();
  EXPECT_FALSE(rig.pictures.music_after_picture());
  EXPECT_EQ(rig.music_starts, 1);
  EXPECT_TRUE(rig.faded_in_at_music);
  EXPECT_EQ(rig.polls_at_music, 1);  // only the pointer position was read: the wait had not begun
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"music", "article"}));
  rig.mouse().host_set_buttons(0);
  rig.polls = 0;
  rig.pictures.show_picture("PIC256.LBM");
  EXPECT_EQ(rig.music_starts, 1);
}

TEST(show_picture, ButtonAlreadyDownOrShiftEndsTheWaitAtOnce) {
  struct Case {
    const char* name;
    std::function<void(ViewerRig&)> hold;
  };
  const Case cases[] = {
      {"a mouse button", [](ViewerRig& r) { r.mouse().host_set_buttons(2); }},
      {"left Shift", [](ViewerRig& r) { r.machine().keyboard().host_set_shift(true, false); }},
      {"right Shift", [](ViewerRig& r) { r.machine().keyboard().host_set_shift(false, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig;
    c.hold(rig);
    rig.pictures.show_picture("PIC16.LBM");
    // One read keeps the position, one IsButtonDown ends the wait.
    EXPECT_EQ(rig.polls, 2);
  }
}

}  // namespace
