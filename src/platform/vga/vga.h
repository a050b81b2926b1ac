#pragma once
// The VGA adapter as the video BIOS and the program see it: the current mode, display
// memory with the sequencer map mask (vga_memory.h), the DAC (dac.h) and the attribute
// controller's sixteen palette registers and overscan register. Timing (the retrace bit of
// port 3DAh) belongs to the machine, which knows the clock.
//
// Modes: 03h text 80x25; 0Dh 320x200x16, 10h 640x350x16, 12h 640x480x16 (planar);
// 13h 320x200x256 (one byte per pixel). A mode set clears display memory, loads the BIOS
// default colours into the DAC and the BIOS default palette registers, and enables all
// four planes for writing.

#include <array>
#include <cstdint>

#include "platform/vga/dac.h"
#include "platform/vga/vga_memory.h"

namespace platform {

struct VideoModeInfo {
  uint8_t mode;
  int width;
  int height;
  bool graphics;
  bool chunky;    // one byte per pixel (13h)
  int row_bytes;  // bytes per row of one plane (or per row in 13h)
  int frame_hz;   // refresh rate of the mode on a VGA monitor
};

// The modes the machine supports; nullptr for any other number.
const VideoModeInfo* find_video_mode(uint8_t mode);

class IoPorts;

inline constexpr uint16_t kSequencerIndex = 0x3C4;
inline constexpr uint16_t kSequencerData = 0x3C5;

class Vga {
 public:
  Vga();

  // The colour table (3C8h, 3C9h) as port writes. The sequencer's ports reach the
  // write_sequencer_* functions from the machine itself (Machine::out).
  void register_ports(IoPorts& ports);

  // INT 10h function 00h. Unknown modes are ignored, as a BIOS without them would.
  // Returns true when the mode was set.
  bool set_mode(uint8_t mode);
  uint8_t mode() const { return mode_; }
  const VideoModeInfo& mode_info() const { return *info_; }

  // INT 10h function 10h subfunction 02h: sixteen palette registers, then overscan.
  void set_all_palette_registers(const std::array<uint8_t, 17>& registers);
  const std::array<uint8_t, 17>& palette_registers() const { return attributes_; }

  // Sequencer: index register 3C4h (kSequencerIndex), data register 3C5h (kSequencerData);
  // only the map mask, index 2, acts.
  void write_sequencer_index(uint8_t index) { sequencer_index_ = index; }
  void write_sequencer_data(uint8_t value) {
    if (sequencer_index_ == 2) {
      memory_.set_map_mask(value);
    }
  }

  // Changes with anything that changes the picture: display memory, the colour table, the
  // palette registers, the mode.
  uint64_t generation() const {
    return static_cast<uint64_t>(memory_.generation()) + dac_.generation() + generation_;
  }

  VgaMemory& memory() { return memory_; }
  const VgaMemory& memory() const { return memory_; }
  Dac& dac() { return dac_; }
  const Dac& dac() const { return dac_; }

 private:
  VgaMemory memory_;
  Dac dac_;
  std::array<uint8_t, 17> attributes_{};
  uint8_t sequencer_index_ = 0;
  uint8_t mode_ = 0x03;
  uint32_t generation_ = 0;
  const VideoModeInfo* info_;
};

}  // namespace platform
