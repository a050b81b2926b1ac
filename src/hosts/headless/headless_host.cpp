#include "hosts/headless/headless_host.h"

#include "codepage/codepage.h"
#include "os/program_file.h"

namespace hosts {

void HeadlessHost::sleep_until_us(uint64_t t_us) {
  if (t_us > now_us_) {
    now_us_ = t_us;
  }
}

void HeadlessHost::video_mode_changed(uint8_t mode) {
  modes_.push_back(mode);
}

void HeadlessHost::present(const platform::Frame& frame, bool pointer_visible, int, int) {
  ++frames_;
  pointer_visible_ = pointer_visible;
  frame_width_ = frame.width;
  frame_height_ = frame.height;
  frame_.assign(frame.pixels, frame.pixels + static_cast<size_t>(frame.width) *
                                                 static_cast<size_t>(frame.height));
}

void HeadlessHost::poll_input(platform::InputSink& input, bool idle) {
  last_read_idle_ = idle;
  now_us_ += kPollCostUs;
  if (poll_hook_) {
    poll_hook_(input);
  }
}

void HeadlessHost::text_clear(bool) {
  ++text_clears_;
}

void HeadlessHost::queue_text_keys(std::string_view keys) {
  for (char c : keys) {
    text_keys_.push_back(static_cast<uint8_t>(c));
  }
}

int HeadlessHost::text_read_key() {
  if (text_keys_.empty()) {
    return -1;
  }
  const int c = text_keys_.front();
  text_keys_.pop_front();
  return c;
}

bool HeadlessHost::confirm_program(const os::ProgramFile& program, std::string_view dos_path) {
  questions_.push_back({codepage::dos_text_to_utf8(dos_path), program.folder().string(), fenced_});
  return !program_answer_ || program_answer_(questions_.back());
}

int HeadlessHost::run_program(const os::ProgramFile& program) {
  programs_.push_back(program.path());
  return really_run_ ? runner_.run(program, fenced_) : 0;
}

bool HeadlessHost::start_audio(uint32_t rate_hz, std::function<void(uint8_t*, size_t)> pull) {
  if (!audio_available_) {
    return false;
  }
  audio_rate_ = rate_hz;
  pull_ = std::move(pull);
  return true;
}

void HeadlessHost::stop_audio() {
  pull_ = nullptr;
}

std::vector<uint8_t> HeadlessHost::pull_audio(size_t n) {
  std::vector<uint8_t> out(n, 0x80);
  if (pull_) {
    pull_(out.data(), n);
  }
  return out;
}

}  // namespace hosts
