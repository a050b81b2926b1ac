#pragma once
// A short scripted session of the whole reader, driven from the headless host's poll hook:
// close the picture on screen, follow links by kind or by name, click panel buttons, and
// quit. Each operation becomes a few pointer reads' worth of steps when its turn comes, so
// it sees the page the reader shows by then.
//
// Every run is bounded: past `soft_budget` pointer reads the script asks the reader to end
// (as closing the window does); past `hard_budget` it throws ScriptHang, so a reader that no
// longer reaches its polls' quit check fails the test instead of running for ever.

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "article/text_format.h"
#include "shell/reader.h"
#include "support/demo_issue.h"
#include "support/test_machine.h"

namespace vxtest {

struct ScriptHang : std::runtime_error {
  ScriptHang() : std::runtime_error("the reader ran far past its poll budget") {}
};

enum class Link { kArticle, kPicture, kProgram };

class SessionScript {
 public:
  using Step = std::function<void(platform::Machine&)>;
  using Op = std::function<void()>;

  SessionScript(TestMachine& t, shell::Reader& reader, uint64_t soft_budget = 4000,
                uint64_t hard_budget = 40000)
      : t_(t), reader_(reader), soft_budget_(soft_budget), hard_budget_(hard_budget) {}

  // Audio pulled at every pointer read, so that the timer interrupt (mixer and sequencer)
  // runs while the script goes on.
  void pull_audio_each_poll(size_t samples) { audio_samples_ = samples; }

  // --- The script ----------------------------------------------------------------------
  // Press and release on the panel where no button is: closes a picture, does nothing on
  // the reader screen.
  SessionScript& close_picture() {
    ops_.push_back([this] { press_at({500, 455}); });
    return *this;
  }
  // Follows the n-th link of a kind on the page shown when the operation runs, if any.
  SessionScript& follow(Link kind, size_t n = 0) {
    ops_.push_back([this, kind, n] {
      const std::vector<uint8_t> zones = zones_of(kind);
      if (n < zones.size()) {
        press_at(line_zone_point(zones[n]));
      }
    });
    return *this;
  }
  // Follows every link of a kind on the page, closing the picture after each.
  SessionScript& follow_all(Link kind) {
    ops_.push_back([this, kind] {
      for (uint8_t zone : zones_of(kind)) {
        press_at(line_zone_point(zone));
        press_at({500, 455});
      }
    });
    return *this;
  }
  // Follows the article link to member `name` on the page, if there is one.
  SessionScript& follow_to(const std::string& name) {
    ops_.push_back([this, name] {
      for (uint8_t zone : zones_of(Link::kArticle)) {
        if (article_link_name(reader_.layout().links()[zone - 1u]) == name) {
          press_at(line_zone_point(zone));
          return;
        }
      }
    });
    return *this;
  }
  SessionScript& click(uint8_t button_zone) {
    ops_.push_back([this, button_zone] { press_at(button_point(button_zone)); });
    return *this;
  }

  // The poll hook.
  void on_poll(platform::Machine& m) {
    ++calls_;
    if (calls_ > hard_budget_) {
      throw ScriptHang();
    }
    if (audio_samples_ != 0) {
      t_.host.pull_audio(audio_samples_);
    }
    if (calls_ > soft_budget_) {
      m.request_quit();
    }
    while (steps_.empty() && !ops_.empty()) {
      const Op op = std::move(ops_.front());
      ops_.pop_front();
      op();
    }
    if (steps_.empty()) {
      m.mouse_driver().host_set_buttons(0);
      m.request_quit();
      return;
    }
    const Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step) {
      step(m);
    }
  }

  // Installs the hook and runs the reader to its end; returns the exit status. Exceptions
  // other than the ending (a hang) propagate.
  int run() {
    t_.host.set_poll_hook([this](platform::InputSink&) { on_poll(t_.machine); });
    int status = -1;
    try {
      reader_.run();
    } catch (const platform::ProcessExit& e) {
      status = e.status;
    }
    t_.host.set_poll_hook(nullptr);
    return status;
  }

  uint64_t polls() const { return calls_; }

  // The kind of the link at `offset` of the article text.
  Link kind_of(uint16_t offset) const {
    const uint8_t code = t_.machine.memory().read8(reader_.article_text(), offset);
    return code == article::kProgramLink   ? Link::kProgram
           : code == article::kPictureLink ? Link::kPicture
                                           : Link::kArticle;
  }

 private:
  // Release, move, press for two pointer reads (a poll reads the pointer twice: the
  // position, then the button), release again: one press is seen by exactly one poll, so a
  // link is followed once and the page it opens does not see the button still down.
  void press_at(Point p) {
    steps_.push_back([](platform::Machine& m) { m.mouse_driver().host_set_buttons(0); });
    steps_.push_back([p](platform::Machine& m) { m.mouse_driver().host_move_to(p.x, p.y); });
    steps_.emplace_back();
    steps_.push_back([](platform::Machine& m) { m.mouse_driver().host_set_buttons(1); });
    steps_.emplace_back();
    steps_.push_back([](platform::Machine& m) { m.mouse_driver().host_set_buttons(0); });
    steps_.emplace_back();
    steps_.emplace_back();
  }

  std::vector<uint8_t> zones_of(Link kind) const {
    std::vector<uint8_t> zones;
    const auto& links = reader_.layout().links();
    for (uint8_t z = 1; z <= 44; ++z) {
      if (links[z - 1u] != 0 && kind_of(links[z - 1u]) == kind) {
        zones.push_back(z);
      }
    }
    return zones;
  }

  // The member name behind the first 06h or 07h from the line start.
  std::string article_link_name(uint16_t line_start) const {
    const platform::RealMemory& memory = t_.machine.memory();
    const uint16_t seg = reader_.article_text();
    for (uint16_t pos = line_start, n = 0; n < 256; ++pos, ++n) {
      const uint8_t b = memory.read8(seg, pos);
      if (b == article::kTwoColumnLink || b == article::kOneColumnLink) {
        std::string name;
        for (uint16_t i = 1; i <= 12; ++i) {
          const char c = static_cast<char>(memory.read8(seg, static_cast<uint16_t>(pos + i)));
          if (c == '\0') {
            break;
          }
          name.push_back(c);
        }
        return name;
      }
    }
    return {};
  }

  TestMachine& t_;
  shell::Reader& reader_;
  uint64_t soft_budget_;
  uint64_t hard_budget_;
  uint64_t calls_ = 0;
  size_t audio_samples_ = 0;
  std::deque<Op> ops_;
  std::deque<Step> steps_;
};

}  // namespace vxtest
