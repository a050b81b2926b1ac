#include "platform/machine.h"

#include <algorithm>

namespace platform {
namespace {

void bios_int08(void* context) {
  static_cast<Machine*>(context)->bios_timer_tick();
}

}  // namespace

Machine::Machine(Host& host, MachineConfig config)
    : host_(host),
      dos_(host, config.memory, config.current_directory),
      mouse_(vga_.memory()),
      keyboard_(memory_, host) {
  mouse_.set_installed(config.mouse_installed);
  bios_int08_ = InterruptVector{&bios_int08, this};
  int08_ = bios_int08_;
  // In this order: a write to 40h reaches the timer before its interrupt is updated, one
  // to 42h the timer before the speaker.
  vga_.register_ports(ports_);
  pit_.register_ports(ports_);
  ports_.on_write(0x40, [this](uint8_t) { timer_interrupts_.update(); });
  sound_card_.register_ports(ports_);
  ports_.on_read(0x3DA, [this] { return read_input_status(); });
}

void Machine::set_video_mode(uint8_t mode) {
  if (!vga_.set_mode(mode)) {
    return;
  }
  host_.video_mode_changed(mode);
  if (!vga_.mode_info().graphics) {
    host_.text_clear(true);  // the text screen comes back empty, the cursor top left
  }
  last_retrace_frame_ = UINT64_MAX;
}

void Machine::set_all_palette_registers(const std::array<uint8_t, 17>& regs) {
  vga_.set_all_palette_registers(regs);
}

void Machine::clear_text_window() {
  host_.text_clear(false);
}

MouseDriver::Status Machine::mouse_status() {
  // Idle when nothing came in since the previous read began: the read right after one that
  // brought input does not wait, as the program may still act on it there (a panel key is
  // a press at one read and a release at the next).
  const uint64_t generation = input_.generation();
  const bool idle = generation == input_generation_seen_;
  input_generation_seen_ = generation;
  if (host_.shows_each_step()) {
    // Such a host is handed the screen as it stands before it waits for the user: the end
    // of a transition is shown at once. A screen changed since the last read says the
    // program is busy (starting, drawing): the host comes back at once instead of waiting.
    const bool changed = shown_state() != last_shown_;
    present_if_due();
    input_.set_next_tick_us(changed ? host_.now_us() : InputSink::kNoTick);
  } else {
    // A screen changed since it was last shown is owed at the next frame boundary; a screen
    // already shown owes nothing, and the idle host waits for the user alone.
    input_.set_next_tick_us(shown_state() == last_shown_ ? InputSink::kNoTick
                                                         : next_frame_start_us());
  }
  host_.poll_input(input_, idle);
  // A pointer read means the program is back in its input loop: no transition or fade polls
  // the pointer between its steps. The time it now spends waiting for the user (the idle
  // host sleeps here) is never time to catch up on, so the next delay, retrace or frame
  // wait starts a new run from the clock as it then stands.
  delay_deadline_us_ = 0;
  last_retrace_frame_ = UINT64_MAX;
  frame_run_ = false;
  step_shown_ = false;
  present_if_due();
  return mouse_.status();
}

uint64_t Machine::frame_period_us() const {
  return input_.frame_period_us();
}

void Machine::present() {
  present_at(0);
}

void Machine::present_at(uint64_t due_us) {
  const uint64_t before = host_.now_us();
  Frame frame = renderer_.render(vga_);
  frame.due_us = due_us;
  const MouseDriver::Status s = mouse_.status();
  host_.present(frame, mouse_.pointer_visible(), s.x, s.y);
  host_us_ += host_.now_us() - before;
}

bool Machine::back_to_back(const WaitMark& last, uint64_t now) const {
  const uint64_t since = now - std::min(now, last.returned_us);
  const uint64_t hosted = host_us_ - last.host_us;
  return since <= hosted + kBackToBackUs;
}

void Machine::mark_wait(WaitMark& mark) {
  mark.returned_us = host_.now_us();
  mark.host_us = host_us_;
}

void Machine::present_if_due(uint64_t due_us) {
  if (host_.shows_each_step()) {
    const ShownState shown = shown_state();
    if (shown == last_shown_) {
      return;
    }
    last_shown_ = shown;
    // The first step of a run answers what started it: shown at once.
    present_at(step_shown_ ? due_us : 0);
    step_shown_ = true;
    return;
  }
  const uint64_t frame = host_.now_us() / frame_period_us();
  if (frame == last_presented_frame_) {
    return;
  }
  last_presented_frame_ = frame;
  // A frame the same as the last one shown (same picture, same pointer) is not rendered
  // again: an idle reader costs next to nothing.
  const ShownState shown = shown_state();
  if (shown == last_shown_ || !host_.wants_frame()) {
    return;
  }
  last_shown_ = shown;
  present();
}

Machine::ShownState Machine::shown_state() const {
  const MouseDriver::Status s = mouse_.status();
  return {vga_.generation(), mouse_.pointer_visible(), s.x, s.y};
}

uint64_t Machine::next_frame_start_us() {
  const uint64_t period = frame_period_us();
  return (host_.now_us() / period + 1) * period;
}

void Machine::start_run_if_fresh(bool in_run) {
  if (!in_run) {
    step_shown_ = false;
  }
}

void Machine::wait_frame() {
  // Back-to-back frame waits (a slide's steps) count whole frames from the first of them:
  // a run of n waits takes n frames, whatever the clock stood at when it began.
  const uint64_t period = frame_period_us();
  const uint64_t now = host_.now_us();
  const bool in_run = frame_run_ && now >= frame_origin_us_ && back_to_back(frame_mark_, now);
  start_run_if_fresh(in_run);
  if (!in_run) {
    frame_origin_us_ = now;
    frame_run_ = true;
  }
  const uint64_t next = frame_origin_us_ + ((now - frame_origin_us_) / period + 1) * period;
  // The step made before this wait is due when the wait ends.
  if (host_.shows_each_step()) {
    present_if_due(next);
  }
  host_.sleep_until_us(next);
  present_if_due();
  mark_wait(frame_mark_);
}

void Machine::delay_us(uint64_t us) {
  // Back-to-back delays (a transition's steps) follow one deadline on the monotonic clock:
  // time lost showing a frame is caught up by the next delays instead of adding up. After a
  // pause of the program's own the count starts afresh from now.
  const uint64_t now = host_.now_us();
  const bool behind =
      delay_deadline_us_ != 0 && delay_deadline_us_ <= now && back_to_back(delay_mark_, now);
  start_run_if_fresh(behind);
  delay_deadline_us_ = (behind ? delay_deadline_us_ : now) + us;
  // The frame made before this delay is handed over first: the host shows it while the
  // machine waits. A short delay is a step of a transition, due when the delay ends; a long
  // one is a pause, whose picture is shown at once.
  present_if_due(us <= frame_period_us() ? delay_deadline_us_ : 0);
  host_.sleep_until_us(delay_deadline_us_);
  present_if_due();
  mark_wait(delay_mark_);
}

// Port 3DAh. Each frame has one vertical retrace, and a program that waits for it sees it
// once: the first read in a frame finds bits 0 and 3 set; a later read in the same frame
// finds them clear and has waited for the next frame to begin, so that the next read
// sees that frame's retrace. A loop "read until both bits are set" therefore returns at
// once the first time and then once per frame: one palette load per displayed frame.
uint8_t Machine::read_input_status() {
  if (!vga_.mode_info().graphics) {
    return 0x09;  // text mode is the terminal, which shows no colours to pace
  }
  // A retrace owed for a frame that passed while the program was busy (or the host was
  // showing a frame) is seen at once, so that one load per frame keeps its pace on the
  // monotonic clock instead of drifting; after a pause of the program's own (not the
  // host's showing) or a pointer read the count starts afresh.
  // The frames of a run count from its first retrace: a fade of n loads takes n - 1 frames
  // after its first, whatever the clock stood at when it began.
  const uint64_t period = frame_period_us();
  const uint64_t now = host_.now_us();
  uint8_t status = 0x09;
  if (last_retrace_frame_ == UINT64_MAX || now < retrace_origin_us_ ||
      (now - retrace_origin_us_) / period < last_retrace_frame_ ||
      !back_to_back(retrace_mark_, now)) {
    retrace_origin_us_ = now;
    last_retrace_frame_ = 0;
    present_if_due();
  } else if (const uint64_t frame = (now - retrace_origin_us_) / period;
             frame > last_retrace_frame_) {
    ++last_retrace_frame_;
    present_if_due();
  } else {
    // Colours are loaded at a retrace and seen in the frame it begins: what was loaded
    // since is shown at once, not when the next frame begins.
    const uint64_t next = retrace_origin_us_ + (frame + 1) * period;
    present_if_due();
    host_.sleep_until_us(next);
    present_if_due();
    status = 0x00;
  }
  mark_wait(retrace_mark_);
  return status;
}

void Machine::bios_timer_tick() {
  // The tick count at 0040:006C, a 32-bit little-endian counter.
  const uint32_t ticks = static_cast<uint32_t>(memory_.read16(0x40, 0x6C)) |
                         (static_cast<uint32_t>(memory_.read16(0x40, 0x6E)) << 16);
  const uint32_t next = ticks + 1;
  memory_.write16(0x40, 0x6C, static_cast<uint16_t>(next));
  memory_.write16(0x40, 0x6E, static_cast<uint16_t>(next >> 16));
}

}  // namespace platform
