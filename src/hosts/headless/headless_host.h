#pragma once
// The scripted host: a virtual clock that moves only when the machine sleeps or polls,
// input set by the test (or by a hook that runs at every pointer read), text output
// collected in a string, terminal keys from a queue, frames kept for inspection, audio
// pulled on demand instead of by a device. Used by the tests and by vxtool.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "hosts/program_question.h"
#include "os/program_runner.h"
#include "platform/host.h"
#include "platform/input_sink.h"

namespace hosts {

class HeadlessHost : public platform::Host {
 public:
  // Time that one pointer read takes on the virtual clock.
  static constexpr uint64_t kPollCostUs = 1000;

  uint64_t now_us() override { return now_us_; }
  void sleep_until_us(uint64_t t_us) override;
  void video_mode_changed(uint8_t mode) override;
  void present(const platform::Frame& frame, bool pointer_visible, int pointer_x,
               int pointer_y) override;
  void poll_input(platform::InputSink& input, bool idle) override;
  void text_write(std::string_view utf8) override { text_ += utf8; }
  void text_clear(bool home) override;
  int text_read_key() override;
  void error_write(std::string_view utf8) override { error_text_ += utf8; }
  void show_hint(const HintLine& line) override {
    hints_.push_back({text_.size(), std::string(line.english), std::string(line.hungarian)});
  }
  bool confirm_program(const os::ProgramFile& program, std::string_view dos_path) override;
  int run_program(const os::ProgramFile& program) override;
  bool start_audio(uint32_t rate_hz, std::function<void(uint8_t*, size_t)> pull) override;
  void stop_audio() override;

  // --- Script --------------------------------------------------------------------------
  // Runs at every pointer read, before the machine looks at its input. A script drives the
  // whole reader this way; it ends a run by throwing (for example from a counter).
  void set_poll_hook(std::function<void(platform::InputSink&)> hook) {
    poll_hook_ = std::move(hook);
  }
  // Whether the last pointer read was an idle one (Host::poll_input).
  bool last_read_idle() const { return last_read_idle_; }
  void queue_text_keys(std::string_view keys);
  void end_text_input() { text_input_ended_ = true; }
  void advance_us(uint64_t us) { now_us_ += us; }
  // Shows only every `n`-th changed frame as time passes (1, the default, shows all; 0 none):
  // long scripted runs that do not look at the screen save the rendering. An explicit
  // Machine::present always shows.
  void set_frame_interval(uint32_t n) { frame_interval_ = n; }
  bool wants_frame() override {
    return frame_interval_ != 0 && frames_offered_++ % frame_interval_ == 0;
  }

  // --- Observations --------------------------------------------------------------------
  const std::string& text() const { return text_; }
  // Each line shown beside the text screen: how much text stood before it, and the line.
  struct Hint {
    size_t after_text;
    std::string english;
    std::string hungarian;
    bool operator==(const Hint&) const = default;
  };
  const std::vector<Hint>& hints() const { return hints_; }
  void clear_text() { text_.clear(); }
  // What was written to standard error.
  const std::string& error_text() const { return error_text_; }
  int text_clears() const { return text_clears_; }
  const std::vector<uint8_t>& modes_set() const { return modes_; }
  uint64_t frames() const { return frames_; }
  // The last presented frame, copied (0xRRGGBB pixels).
  int frame_width() const { return frame_width_; }
  int frame_height() const { return frame_height_; }
  const std::vector<uint32_t>& frame_pixels() const { return frame_; }
  bool pointer_visible() const { return pointer_visible_; }
  // Programs the machine asked to run (and was allowed to), as their real host paths.
  const std::vector<std::filesystem::path>& programs_run() const { return programs_; }
  // When set, programs really run (os/program_runner.h); otherwise they are only
  // recorded and "succeed". `fenced`: in the sandbox.
  void set_really_run_programs(bool on, bool fenced = false) {
    really_run_ = on;
    fenced_ = fenced;
  }
  // The user's answer when a program is about to run (by default: yes), and the questions
  // asked so far.
  void set_program_answer(std::function<bool(const ProgramQuestion&)> answer) {
    program_answer_ = std::move(answer);
  }
  const std::vector<ProgramQuestion>& program_questions() const { return questions_; }
  os::ProgramRunner& program_runner() { return runner_; }
  void set_audio_available(bool on) { audio_available_ = on; }
  bool audio_running() const { return static_cast<bool>(pull_); }
  uint32_t audio_rate() const { return audio_rate_; }
  // Pulls `n` samples from the machine's sound as the audio thread would.
  std::vector<uint8_t> pull_audio(size_t n);

 private:
  uint64_t now_us_ = 0;
  std::function<void(platform::InputSink&)> poll_hook_;
  bool last_read_idle_ = false;
  std::deque<int> text_keys_;
  bool text_input_ended_ = false;
  std::string text_;
  std::string error_text_;
  std::vector<Hint> hints_;
  int text_clears_ = 0;
  std::vector<uint8_t> modes_;
  uint64_t frames_ = 0;
  uint32_t frame_interval_ = 1;
  uint64_t frames_offered_ = 0;
  int frame_width_ = 0;
  int frame_height_ = 0;
  std::vector<uint32_t> frame_;
  bool pointer_visible_ = false;
  std::vector<std::filesystem::path> programs_;
  bool really_run_ = false;
  bool fenced_ = false;
  std::function<bool(const ProgramQuestion&)> program_answer_;
  std::vector<ProgramQuestion> questions_;
  os::ProgramRunner runner_;
  bool audio_available_ = true;
  uint32_t audio_rate_ = 0;
  std::function<void(uint8_t*, size_t)> pull_;
};

}  // namespace hosts
