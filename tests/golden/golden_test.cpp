// Golden frames: the whole screen where the picture is the behaviour. A missing reference
// is written and the test fails, so that it can be looked at and committed; a mismatch
// writes NAME-ACTUAL.png into the build's golden-actual/ folder beside the reference's name.
// To regenerate after a deliberate change: delete tests/golden/NAME.png and run the test.
// The software centres' screenshots (desktop/screenshots/) are kept the same way.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "hosts/reading_view.h"
#include "hosts/text/text_renderer.h"
#include "hosts/text/text_screen.h"
#include "hosts/text/vga_text_font.h"
#include "os/png.h"
#include "platform/vga/render.h"
#include "screen/screen.h"
#include "shell/reader.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

void expect_image(const fs::path& reference, const platform::Frame& frame) {
  const std::string name = reference.stem().string();
  const fs::path actual_dir = fs::path(VX_BIN_DIR).parent_path() / "golden-actual";
  if (!fs::exists(reference)) {
    os::write_png_rgb(reference, frame.width, frame.height, frame.pixels);
    FAIL() << "no reference yet; wrote " << reference << ": look at it and commit it";
  }
  os::PngImage expected;
  ASSERT_TRUE(os::read_png_rgb(reference, expected));
  ASSERT_EQ(expected.width, frame.width);
  ASSERT_EQ(expected.height, frame.height);
  size_t differing = 0;
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    differing += expected.pixels[i] != frame.pixels[i] ? 1 : 0;
  }
  if (differing != 0) {
    fs::create_directories(actual_dir);
    const fs::path actual = actual_dir / (name + "-ACTUAL.png");
    os::write_png_rgb(actual, frame.width, frame.height, frame.pixels);
    FAIL() << differing << " pixels differ from " << reference << "; see " << actual;
  }
}

void expect_golden(const std::string& name, const platform::Frame& frame) {
  expect_image(fs::path(VX_SOURCE_DIR) / "tests" / "golden" / (name + ".png"), frame);
}

// A frame with every pixel doubled both ways: the 640 x 480 screen as a 1280 x 960 window
// shows it.
struct DoubledFrame {
  explicit DoubledFrame(const platform::Frame& f) : width(2 * f.width), height(2 * f.height) {
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            f.pixels[static_cast<size_t>(y / 2) * static_cast<size_t>(f.width) +
                     static_cast<size_t>(x / 2)];
      }
    }
  }
  platform::Frame frame() const { return {width, height, pixels.data()}; }

  int width;
  int height;
  std::vector<uint32_t> pixels;
};

void expect_screenshot(const std::string& name, const platform::Frame& frame) {
  const DoubledFrame doubled(frame);
  expect_image(fs::path(VX_SOURCE_DIR) / "desktop" / "screenshots" / (name + ".png"),
               doubled.frame());
}

// The demo issue's contents page as the reader shows it after the intro, in each scheme.
TEST(Golden, DemoContentsPage) {
  vxtest::TestMachine t;
  fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", t.dir.path() / "Vx#4.exe");
  t.dir.write("Vx.Cfg", {0, 0, 220});
  shell::Reader reader(t.machine);
  t.host.set_poll_hook([](platform::InputSink& input) { input.set_buttons(1); });
  reader.start_up();
  platform::VgaRenderer renderer;
  expect_golden("contents", renderer.render(t.machine.vga()));
}

// The reading views of the desktop window on the demo contents page: high contrast (title
// and text yellow on black, the panel in its colours) and the magnifier around a point in
// the first column (twice the size, every pixel repeated).
TEST(Golden, ReadingViews) {
  vxtest::TestMachine t;
  fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", t.dir.path() / "Vx#4.exe");
  t.dir.write("Vx.Cfg", {0, 0, 220});
  shell::Reader reader(t.machine);
  t.host.set_poll_hook([](platform::InputSink& input) { input.set_buttons(1); });
  reader.start_up();
  platform::VgaRenderer renderer;
  const platform::Frame page = renderer.render(t.machine.vga());
  ASSERT_EQ(page.width, hosts::kReaderScreenWidth);
  const size_t count = static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
  std::vector<uint32_t> contrast(page.pixels, page.pixels + count);
  hosts::apply_high_contrast(contrast.data(), page.width, page.height);
  expect_golden("contents-high-contrast", {page.width, page.height, contrast.data()});
  std::vector<uint32_t> magnified(count);
  const hosts::MagnifiedPoint at =
      hosts::magnify(page.pixels, magnified.data(), page.width, page.height, 200, 150);
  EXPECT_EQ(at.x, 2 * (200 - 40));
  EXPECT_EQ(at.y, 2 * (150 - 30));
  expect_golden("contents-magnified", {page.width, page.height, magnified.data()});
  // Near an edge the area stays inside the screen.
  EXPECT_EQ(hosts::magnify(page.pixels, magnified.data(), page.width, page.height, 630, 470).x,
            2 * (630 - 320));
}

// The screenshots the AppStream metadata names: the intro picture as it waits for the
// button, the contents, and an article in one column in the second colour scheme.
TEST(Golden, Screenshots) {
  vxtest::TestMachine t;
  fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", t.dir.path() / "Vx#4.exe");
  t.dir.write("Vx.Cfg", {0, 0, 220});
  shell::Reader reader(t.machine);
  platform::VgaRenderer renderer;
  std::optional<DoubledFrame> intro;
  t.host.set_poll_hook([&](platform::InputSink& input) {
    const platform::Frame frame = renderer.render(t.machine.vga());
    if (!intro && frame.width != 0) {  // the first look at the pointer in a graphics mode
      intro.emplace(frame);
    }
    input.set_buttons(1);
  });
  reader.start_up();
  ASSERT_TRUE(intro);
  expect_image(fs::path(VX_SOURCE_DIR) / "desktop" / "screenshots" / "picture.png", intro->frame());
  expect_screenshot("contents", renderer.render(t.machine.vga()));
  reader.handle_event(screen::kZoneScheme);
  reader.open_article("READER.TXT", "How to use the reader", 80);
  expect_screenshot("article", renderer.render(t.machine.vga()));
}

// The first-run dialog's first question as a host that draws text mode shows it (the
// desktop's window, the browser's canvas): cells in the VGA text font, cursor hidden.
TEST(Golden, FirstRunDialog) {
  vxtest::TestMachine t;
  fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", t.dir.path() / "Vx#4.exe");
  shell::Reader reader(t.machine);
  t.host.end_text_input();  // no answer: the reader ends at the first question
  EXPECT_THROW(reader.start_up(), platform::ProcessExit);
  hosts::TextScreen screen;
  screen.write_utf8(t.host.text());
  hosts::TextRenderer renderer(hosts::vga_text_font());
  expect_golden("setup-dialog", renderer.render(screen, false));
}

}  // namespace
