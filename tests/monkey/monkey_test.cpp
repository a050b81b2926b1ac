// A monkey run: the real demo issue, music playing, and a seeded random script of pointer
// moves and jumps, presses, Shift, arrow keys and other keys driving the whole reader
// through the headless host's poll hook. The script leans towards link lines, so that
// articles, pictures and the program are each followed many times.
//
// VX_MONKEY_SEED sets the seed (printed either way); VX_MONKEY_EVENTS the number of script
// events (default 600, a few seconds under the sanitizers; `make soak` runs 20,000).
//
// Checks: no crash or sanitizer report (the suite runs under them too), the DOS memory and
// the open files back where they were each time the contents article comes back, every
// block and file released at the end, and the scheme in use written into the
// configuration file's first byte with the other two unchanged.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>

#include "article/text_format.h"
#include "shell/reader.h"
#include "support/demo_issue.h"
#include "support/test_machine.h"

namespace {

using platform::Machine;

uint64_t env_number(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') {
    return fallback;
  }
  return std::strtoull(v, nullptr, 0);
}

enum LinkKind { kArticle = 0, kPicture = 1, kProgram = 2 };
constexpr std::array<const char*, 3> kKindNames = {"article", "picture", "program"};

constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanDown = 0x50;

class Monkey {
 public:
  Monkey(vxtest::TestMachine& t, shell::Reader& reader, uint64_t seed, uint64_t events)
      : t_(t), reader_(reader), rng_(seed), target_events_(events) {}

  // The poll hook: one step of the script per pointer read.
  void on_poll(Machine& m) {
    ++hook_calls_;
    // Far past any sane length of the script: the reader hangs.
    if (hook_calls_ > 400 * target_events_ + 200000) {
      throw std::runtime_error("the reader no longer ends its waits: poll budget exceeded");
    }
    if (hook_calls_ % 8 == 0) {
      t_.host.pull_audio(64);  // the timer interrupt: the mixer and the sequencer run
      music_heard_ = music_heard_ || (t_.host.audio_running() && reader_.music().playing());
    }
    observe(m);
    if (steps_.empty()) {
      if (events_ >= target_events_) {
        finish(m);
        return;
      }
      plan_event(m);
      ++events_;
    }
    const std::function<void(Machine&)> step = std::move(steps_.front());
    steps_.pop_front();
    if (step) {
      step(m);
    }
    keep_off_quit(m);
  }

  uint8_t scheme_at_quit() const { return scheme_at_quit_; }
  bool quit_requested() const { return quit_sent_; }
  int contents_returns() const { return contents_returns_; }
  const std::array<int, 3>& links_pressed() const { return links_pressed_; }
  uint64_t events() const { return events_; }
  bool music_heard() const { return music_heard_; }

 private:
  uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  bool chance(uint32_t percent) { return below(100) < percent; }

  void idle(int calls) {
    for (int i = 0; i < calls; ++i) {
      steps_.emplace_back();
    }
  }
  void release_all() {
    steps_.emplace_back([](Machine& m) {
      m.mouse_driver().host_set_buttons(0);
      m.keyboard().host_set_shift(false, false);
    });
  }
  void move_to(int x, int y) {
    steps_.emplace_back([x, y](Machine& m) { m.mouse_driver().host_move_to(x, y); });
  }
  void press(uint16_t buttons) {
    steps_.emplace_back([buttons](Machine& m) { m.mouse_driver().host_set_buttons(buttons); });
  }
  uint16_t random_buttons() { return static_cast<uint16_t>(1u << below(3)); }

  // The button must never go down on the quit button: the run would end early. Checked
  // after every step against where the driver has the pointer now.
  void keep_off_quit(Machine& m) {
    if (quit_sent_) {
      return;
    }
    const auto s = m.mouse_driver().status();
    if (vxtest::near_quit_button(s.x, s.y)) {
      m.mouse_driver().host_set_buttons(0);
      m.keyboard().host_set_shift(false, false);
    }
  }

  LinkKind kind_of(uint16_t offset) const {
    const uint8_t code = t_.machine.memory().read8(reader_.article_text(), offset);
    return code == article::kProgramLink   ? kProgram
           : code == article::kPictureLink ? kPicture
                                           : kArticle;
  }

  // Each time the contents article comes back, the memory and the open files must be as
  // they were the first time it was shown.
  void observe(Machine& m) {
    const bool contents = std::strcmp(reader_.current_article().name, shell::kContentsName) == 0;
    if (contents && !was_contents_) {
      ++contents_returns_;
      const auto& memory = m.dos().memory();
      EXPECT_EQ(memory.free_paragraphs(), free_at_start_)
          << "return " << contents_returns_ << " to the contents";
      EXPECT_EQ(memory.largest_free(), largest_at_start_)
          << "return " << contents_returns_ << " to the contents";
      EXPECT_EQ(m.dos().files().open_handle_count(), 1u) << "only the configuration stays open";
    }
    if (first_poll_) {
      // The first pointer read comes after the whole start-up's loading (the intro picture).
      first_poll_ = false;
      free_at_start_ = m.dos().memory().free_paragraphs();
      largest_at_start_ = m.dos().memory().largest_free();
    }
    was_contents_ = contents;
  }

  void finish(Machine& m) {
    m.mouse_driver().host_set_buttons(0);
    m.keyboard().host_set_shift(false, false);
    if (!quit_sent_) {
      quit_sent_ = true;
      scheme_at_quit_ = reader_.scheme_index();
      m.request_quit();
    }
  }

  void plan_event(Machine& m) {
    const uint32_t r = below(100);
    if (r < 30) {
      plan_link(m);
    } else if (r < 42) {
      plan_button();
    } else if (r < 54) {
      // A move, the button as it is (a drag when it is down).
      move_to(static_cast<int>(below(640)) - 1, static_cast<int>(below(433)) + 47);
      idle(static_cast<int>(below(3)));
    } else if (r < 60) {
      // A jump, often far outside the pointer's ranges.
      move_to(static_cast<int>(below(1400)) - 400, static_cast<int>(below(1000)) - 300);
    } else if (r < 72) {
      // Arrow keys: one, or several queued of which only the last counts.
      constexpr std::array<uint8_t, 4> kArrows = {kScanUp, kScanLeft, kScanRight, kScanDown};
      const int n = chance(70) ? 1 : static_cast<int>(below(20)) + 2;
      std::vector<uint8_t> keys;
      for (int i = 0; i < n; ++i) {
        keys.push_back(kArrows[below(4)]);
      }
      steps_.emplace_back([keys](Machine& mm) {
        for (uint8_t k : keys) {
          mm.keyboard().host_key(k, 0);
        }
      });
      idle(static_cast<int>(below(3)));
    } else if (r < 78) {
      // Other keys, characters and scan codes alike.
      const uint8_t scan = static_cast<uint8_t>(below(256));
      const uint8_t ch = static_cast<uint8_t>(below(256));
      steps_.emplace_back([scan, ch](Machine& mm) { mm.keyboard().host_key(scan, ch); });
    } else if (r < 90) {
      // A press somewhere, held for a while, then released.
      if (chance(50)) {
        move_to(static_cast<int>(below(640)) - 1, static_cast<int>(below(433)) + 47);
        idle(2);
      }
      press(random_buttons());
      idle(static_cast<int>(below(8)));
      release_all();
    } else if (r < 96) {
      // Shift as the button: either key, held, then let go.
      const bool left = chance(50);
      steps_.emplace_back([left](Machine& mm) { mm.keyboard().host_set_shift(left, !left); });
      idle(static_cast<int>(below(6)));
      release_all();
    } else {
      idle(static_cast<int>(below(10)) + 1);
    }
  }

  // A click on a panel button other than quit: press over it, release over it (or, now
  // and then, slide off first).
  void plan_button() {
    constexpr std::array<uint8_t, 6> kButtons = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85};
    click(kButtons[below(kButtons.size())], chance(85));
  }
  void click(uint8_t zone, bool release_over_it) {
    const vxtest::Point p = vxtest::button_point(zone);
    release_all();
    move_to(p.x, p.y);
    idle(2);
    press(random_buttons());
    idle(static_cast<int>(below(4)) + 2);
    if (!release_over_it) {
      move_to(p.x, 200);
      idle(2);
    }
    release_all();
    idle(2);
  }

  // Follow a link, leaning towards the kind followed least so far.
  void plan_link(Machine&) {
    std::array<std::vector<uint8_t>, 3> zones;
    const auto& links = reader_.layout().links();
    for (uint8_t z = 1; z <= 44; ++z) {
      if (links[z - 1] != 0) {
        zones[kind_of(links[z - 1])].push_back(z);
      }
    }
    // The kind followed least so far when the page has it; otherwise mostly go and find it
    // (back to the other article, or the next page), now and then take what is here.
    int least = 0;
    for (int k = 1; k < 3; ++k) {
      if (links_pressed_[static_cast<size_t>(k)] < links_pressed_[static_cast<size_t>(least)]) {
        least = k;
      }
    }
    int kind = zones[static_cast<size_t>(least)].empty() ? -1 : least;
    if (kind < 0 && chance(25)) {
      for (int k = 0; k < 3; ++k) {
        if (!zones[static_cast<size_t>(k)].empty() && (kind < 0 || chance(50))) {
          kind = k;
        }
      }
    }
    if (kind < 0) {
      click(reader_.has_previous() ? 0x82 : 0x81, true);
      return;
    }
    const auto& candidates = zones[static_cast<size_t>(kind)];
    const uint8_t zone = candidates[below(static_cast<uint32_t>(candidates.size()))];
    const vxtest::Point p = vxtest::line_zone_point(zone, below(256));
    release_all();
    move_to(p.x, p.y);
    idle(2);
    press(random_buttons());
    idle(3);
    release_all();
    idle(1);
    ++links_pressed_[static_cast<size_t>(kind)];
  }

  vxtest::TestMachine& t_;
  shell::Reader& reader_;
  std::mt19937_64 rng_;
  uint64_t target_events_;
  uint64_t events_ = 0;
  uint64_t hook_calls_ = 0;
  std::deque<std::function<void(Machine&)>> steps_;
  std::array<int, 3> links_pressed_{};
  bool first_poll_ = true;
  bool was_contents_ = true;
  int contents_returns_ = 0;
  uint32_t free_at_start_ = 0;
  uint16_t largest_at_start_ = 0;
  bool quit_sent_ = false;
  bool music_heard_ = false;
  uint8_t scheme_at_quit_ = 0xFF;
};

TEST(Monkey, RandomSessionOnTheDemoIssue) {
  const uint64_t seed = env_number("VX_MONKEY_SEED", std::random_device{}());
  const uint64_t events = env_number("VX_MONKEY_EVENTS", 600);
  std::cout << "monkey: VX_MONKEY_SEED=" << seed << " VX_MONKEY_EVENTS=" << events << "\n";
  SCOPED_TRACE("VX_MONKEY_SEED=" + std::to_string(seed));

  vxtest::TestMachine t;
  vxtest::copy_demo_issue(t);
  // A music device (a converter, the SoundBlaster or the speaker, by the seed), so the music
  // plays; a low speed value keeps the mixer's sample rate (and the wipe's delay) small.
  std::mt19937_64 setup(seed);
  const uint8_t scheme = static_cast<uint8_t>(setup() % 3);
  const uint8_t device = static_cast<uint8_t>(1 + setup() % 4);
  const std::vector<uint8_t> config = {scheme, device, 50};
  t.dir.write("Vx.Cfg", config);

  // The script does not look at the screen: one frame in 64 is rendered, enough to keep the
  // renderer going over whatever the run leaves in display memory.
  t.host.set_frame_interval(64);
  shell::Reader reader(t.machine);
  Monkey monkey(t, reader, seed, events);
  t.host.set_poll_hook([&](platform::InputSink&) { monkey.on_poll(t.machine); });
  int status = -1;
  try {
    reader.run();
  } catch (const platform::ProcessExit& e) {
    status = e.status;
  }
  t.host.set_poll_hook(nullptr);

  std::cout << "monkey: " << monkey.events() << " events, links pressed:";
  for (size_t k = 0; k < 3; ++k) {
    std::cout << " " << kKindNames[k] << " " << monkey.links_pressed()[k];
  }
  std::cout << ", " << t.host.programs_run().size() << " programs run, "
            << monkey.contents_returns() << " returns to the contents\n";

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(monkey.music_heard()) << "music device " << int{device};
  ASSERT_TRUE(monkey.quit_requested()) << "the run ended before its script did";
  EXPECT_EQ(t.host.text(), "Have a nice DOS (or other system) at least 7.0");
  // Every kind of link many times over (some 6 to 8 in 100 events land on each kind).
  const int many = static_cast<int>(events / 25);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_GE(monkey.links_pressed()[k], many) << kKindNames[k];
  }
  EXPECT_GE(static_cast<int>(t.host.programs_run().size()), many / 2);
  EXPECT_GE(monkey.contents_returns(), many);
  // Everything released, every file closed.
  EXPECT_EQ(t.machine.dos().memory().block_count_owned(), 1u);
  EXPECT_EQ(t.machine.dos().files().open_handle_count(), 0u);
  // The scheme in use, written back; the other two bytes as they were.
  const std::vector<uint8_t> written = t.dir.read("Vx.Cfg");
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], monkey.scheme_at_quit());
  EXPECT_EQ(written[1], config[1]);
  EXPECT_EQ(written[2], config[2]);
}

}  // namespace
