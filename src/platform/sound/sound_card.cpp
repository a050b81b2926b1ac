#include "platform/sound/sound_card.h"

#include "platform/io_ports.h"
#include "platform/timer.h"

namespace platform {
namespace {

constexpr uint16_t kLpt1Data = 0x378;
constexpr uint16_t kLpt2Data = 0x3BC;
constexpr uint16_t kDspBase = 0x220;
constexpr uint16_t kDspReset = 0x226;
constexpr uint16_t kDspReadData = 0x22A;
constexpr uint16_t kDspWrite = 0x22C;
constexpr uint16_t kSpeakerCounter = 0x42;
constexpr uint16_t kSpeakerGate = 0x61;

bool is_dsp_port(uint16_t port) {
  return port >= kDspBase && port < kDspBase + 0x10;
}

}  // namespace

void SoundCard::register_ports(IoPorts& ports) {
  for (uint16_t port : {kLpt1Data, kLpt2Data, kSpeakerCounter, kSpeakerGate}) {
    ports.on_write(port, [this, port](uint8_t v) { out(port, v); });
  }
  for (uint16_t port = kDspBase; is_dsp_port(port); ++port) {
    ports.on_write(port, [this, port](uint8_t v) { out(port, v); });
    ports.on_read(port, [this, port] { return in(port).value_or(0xFF); });
  }
  ports.on_read(kSpeakerGate, [this] { return port61_; });
}

bool SoundCard::out(uint16_t port, uint8_t value) {
  switch (port) {
    case kLpt1Data:
    case kLpt2Data:
      set_level(value);
      return true;
    case kSpeakerGate:
      port61_ = value;
      return true;
    case kSpeakerCounter:
      // The timer has already taken the count (it registered the port first).
      if (pit_.mode(2) == 0 && (port61_ & 0x03) == 0x03) {
        const uint32_t width = pit_.last_count(2);
        const uint32_t clipped = width < kSpeakerFullPulse ? width : kSpeakerFullPulse;
        set_level(static_cast<uint8_t>(clipped * 255 / kSpeakerFullPulse));
      }
      return true;
    default:
      break;
  }
  if (!soundblaster_present_ || !is_dsp_port(port)) {
    return false;
  }
  if (port == kDspReset) {
    if (value & 1) {
      dsp_reset_high_ = true;
      dsp_ready_ = false;
    } else if (dsp_reset_high_) {
      dsp_reset_high_ = false;
      dsp_ready_ = true;
      dsp_data_due_ = false;
    }
  } else if (port == kDspWrite) {
    dsp_write(value);
  }
  return true;
}

void SoundCard::dsp_write(uint8_t value) {
  if (dsp_data_due_) {
    dsp_data_due_ = false;
    if (dsp_speaker_on_) {
      set_level(value);
    }
    return;
  }
  switch (value) {
    case 0x10:
      dsp_data_due_ = true;
      break;
    case 0xD1:
      dsp_speaker_on_ = true;
      break;
    case 0xD3:
      dsp_speaker_on_ = false;
      break;
    default:
      break;
  }
}

std::optional<uint8_t> SoundCard::in(uint16_t port) const {
  if (!soundblaster_present_ || !is_dsp_port(port)) {
    return std::nullopt;
  }
  switch (port) {
    case kDspReadData:
      return dsp_ready_ ? std::optional<uint8_t>(0xAA) : std::optional<uint8_t>(0xFF);
    case kDspWrite:
      return 0x00;  // bit 7 clear: ready for a command or data
    default:
      return 0xFF;
  }
}

}  // namespace platform
