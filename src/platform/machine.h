#pragma once
// The emulated PC that the engine runs on, as one object: the real-mode memory image,
// DOS, the VGA, the mouse driver, the BIOS keyboard, the timer and the I/O ports, over a
// host backend (host.h). Engine code reaches the machine only through this object and the
// service classes it hands out; it never talks to the host directly.
//
// Time: the machine has no clock of its own; every call that takes time (the retrace bit,
// a delay, a frame wait, a pointer read) asks the host, and shows the screen to the host
// once per frame of the current video mode (60 Hz in mode 12h, 70 Hz in 0Dh, 10h, 13h), or
// at every such call at which it changed for a host that shows each step
// (Host::shows_each_step). A run of back-to-back waits keeps one schedule from its first:
// n delays take their sum, n frame waits n frames, a retrace a frame after the one before.
// The screen made before each delay or frame wait of a run (a transition's step) is due
// when that wait ends (Frame::due_us), the run's first at once; colours loaded at a
// retrace are seen in the frame it begins, at once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/input_sink.h"
#include "platform/interrupt_lock.h"
#include "platform/io_ports.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/panel_key_queue.h"
#include "platform/real_memory.h"
#include "platform/sound/sound_card.h"
#include "platform/sound/timer_interrupts.h"
#include "platform/timer.h"
#include "platform/vga/render.h"
#include "platform/vga/vga.h"

namespace platform {

struct MachineConfig {
  std::filesystem::path current_directory = ".";
  DosMemoryLayout memory;
  bool mouse_installed = true;
};

class Machine {
 public:
  Machine(Host& host, MachineConfig config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host() { return host_; }
  RealMemory& memory() { return memory_; }
  Dos& dos() { return dos_; }
  Vga& vga() { return vga_; }
  MouseDriver& mouse_driver() { return mouse_; }
  BiosKeyboard& keyboard() { return keyboard_; }
  // Panel keys (PgDn, the wheel, ...) the host queued for the reader's input.
  PanelKeyQueue& panel_keys() { return panel_keys_; }
  Pit& pit() { return pit_; }
  InterruptLock& interrupts() { return interrupts_; }
  // The converters, the SoundBlaster and the speaker; registered as the sound ports.
  SoundCard& sound_card() { return sound_card_; }
  // The timer interrupt on the host's audio thread.
  TimerInterrupts& timer_interrupts() { return timer_interrupts_; }

  // --- Video BIOS (INT 10h) ----------------------------------------------------------
  void set_video_mode(uint8_t mode);                                    // 00h
  void set_all_palette_registers(const std::array<uint8_t, 17>& regs);  // 10h/02h
  // 06h with AL = 0 over the whole screen: clears the text screen, cursor unmoved.
  void clear_text_window();
  // The host's own line beside the text screen (Host::show_hint); no BIOS service.
  void show_hint(const Host::HintLine& line) { host_.show_hint(line); }
  // A byte write to display memory at A000:offset.
  void write_display(uint16_t offset, uint8_t value) { vga_.memory().write(offset, value); }

  // --- Mouse driver (INT 33h) ----------------------------------------------------------
  uint16_t mouse_reset() { return mouse_.reset(); }
  void show_pointer() { mouse_.show(); }
  void hide_pointer() { mouse_.hide(); }
  MouseDriver::Status mouse_status();  // function 3: reads the host's input first
  void set_mouse_position(int16_t x, int16_t y) { mouse_.set_position(x, y); }
  void set_mouse_horizontal_range(int16_t a, int16_t b) { mouse_.set_horizontal_range(a, b); }
  void set_mouse_vertical_range(int16_t a, int16_t b) { mouse_.set_vertical_range(a, b); }
  void set_mickey_ratio(uint16_t h, uint16_t v) { mouse_.set_mickey_ratio(h, v); }

  // --- I/O ports -----------------------------------------------------------------------
  // Each unit registers its own ports (io_ports.h); the machine answers 3DAh itself and
  // wires the VGA's sequencer ports (3C4h, 3C5h) to it without the table, after any unit
  // registered there: the body of a planar picture writes the map mask for every plane of
  // every row, and a call through the table costs more than the write itself.
  uint8_t in(uint16_t port) { return ports_.in(port); }
  void out(uint16_t port, uint8_t value) {
    ports_.out(port, value);
    if (port == kSequencerIndex) {
      vga_.write_sequencer_index(value);
    } else if (port == kSequencerData) {
      vga_.write_sequencer_data(value);
    }
  }
  IoPorts& ports() { return ports_; }

  // --- Interrupt vectors ---------------------------------------------------------------
  InterruptVector int08_vector() const { return int08_; }
  // A change of handler may start or stop the timer interrupt on the audio thread.
  void set_int08_vector(InterruptVector v) {
    int08_ = v;
    timer_interrupts_.update();
  }
  InterruptVector bios_int08_vector() const { return bios_int08_; }
  // The BIOS's own INT 08h handler: counts the tick at 0040:006C and ends the interrupt.
  void bios_timer_tick();

  // --- Time ----------------------------------------------------------------------------
  uint64_t now_us() { return host_.now_us(); }
  // Busy waits of the program (loop turns) become sleeps of this length.
  void delay_us(uint64_t us);
  // Waits for the start of the next frame and shows it: pacing for animations that show
  // one step per frame.
  void wait_frame();
  // Shows the screen to the host if it changed and a frame boundary has passed since the
  // last showing (or, for a host that shows each step, whenever it changed), due at
  // `due_us` on the host's clock (0: at once; Frame::due_us).
  void present_if_due(uint64_t due_us = 0);
  // Renders and shows the screen now.
  void present();
  uint64_t frame_period_us() const;

  // What the host feeds at each pointer read (input_sink.h).
  InputSink& input() { return input_; }
  // The user asked the reader to end (the window closed, Ctrl+C, SIGTERM); the reader ends
  // as its quit button does at its next poll.
  void request_quit() { input_.request_quit(); }
  bool quit_requested() const { return input_.quit_requested(); }
  // The program waits for the button (InputSink::button_awaited), from now until it is down.
  void set_button_awaited(bool awaited) { input_.set_button_awaited(awaited); }

 private:
  uint8_t read_input_status();
  void present_at(uint64_t due_us);
  // A wait that does not follow the last one back to back starts a new run: its first
  // step is shown at once.
  void start_run_if_fresh(bool in_run);

  Host& host_;
  RealMemory memory_;
  Dos dos_;
  Vga vga_;
  VgaRenderer renderer_;
  MouseDriver mouse_;
  BiosKeyboard keyboard_;
  PanelKeyQueue panel_keys_;
  InputSink input_{mouse_, keyboard_, panel_keys_, vga_};
  Pit pit_;
  InterruptLock interrupts_;
  SoundCard sound_card_{pit_};
  IoPorts ports_;
  InterruptVector bios_int08_;
  InterruptVector int08_;

  // What the last shown frame showed.
  struct ShownState {
    uint64_t vga_generation = UINT64_MAX;
    bool pointer_visible = false;
    int16_t pointer_x = 0;
    int16_t pointer_y = 0;
    bool operator==(const ShownState&) const = default;
  };
  ShownState last_shown_;
  ShownState shown_state() const;
  uint64_t next_frame_start_us();
  uint64_t last_presented_frame_ = 0;
  // The run of retraces: when its first was seen, and the frame (counted from then) whose
  // retrace was seen last; UINT64_MAX: no run.
  uint64_t retrace_origin_us_ = 0;
  uint64_t last_retrace_frame_ = UINT64_MAX;
  // The run of frame waits: whether one is on, and when it began.
  bool frame_run_ = false;
  uint64_t frame_origin_us_ = 0;
  // Whether a frame was shown since the run of waits began (a host that shows each step).
  bool step_shown_ = false;
  // The end of the last delay: the next one counts from it while the program is behind.
  uint64_t delay_deadline_us_ = 0;
  // A run of retraces or delays catches up on the clock however far behind it fell while
  // the host showed frames, as long as the program itself came back to the next wait within
  // this time; after a longer pause of its own, or any pointer read, the count starts afresh.
  static constexpr uint64_t kBackToBackUs = 100000;
  // Time spent in the host's showing calls, in all: not the program's own time.
  uint64_t host_us_ = 0;
  // When the last wait of one kind (delay, retrace) returned, and `host_us_` then.
  struct WaitMark {
    uint64_t returned_us = 0;
    uint64_t host_us = 0;
  };
  WaitMark delay_mark_;
  WaitMark retrace_mark_;
  WaitMark frame_mark_;
  bool back_to_back(const WaitMark& last, uint64_t now) const;
  void mark_wait(WaitMark& mark);
  uint64_t input_generation_seen_ = 0;  // at the start of the last pointer read
  // Last, so that it stops host audio before anything the audio thread touches goes.
  TimerInterrupts timer_interrupts_{host_, pit_, interrupts_, sound_card_, int08_, bios_int08_};
};

}  // namespace platform
