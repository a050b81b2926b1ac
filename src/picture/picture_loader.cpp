#include "picture/picture_loader.h"

#include "container/fatal.h"
#include "container/member_stream.h"
#include "picture/body_decoder.h"
#include "platform/machine.h"
#include "screen/palette.h"

namespace picture {

PictureLoader::PictureLoader(platform::Machine& machine, container::MemberStream& stream,
                             screen::Palette& palette, container::Fatal& fatal,
                             PictureObserver* observer)
    : machine_(machine), stream_(stream), palette_(palette), fatal_(fatal), observer_(observer) {}

void PictureLoader::load(std::string_view name) {
  const PictureMode& mode = read_header(name);
  // Fade out, change mode (display memory cleared), keep it black.
  palette_.fade_to_black();
  machine_.set_video_mode(mode.video_mode);
  palette_.set_black();
  read_colour_map();
  read_body();
  // Identity attributes in every mode, 256 colours included; then the fade in.
  palette_.set_identity_attributes();
  palette_.fade_to_target();
}

void PictureLoader::decode(std::string_view name) {
  const PictureMode& mode = read_header(name);
  machine_.set_video_mode(mode.video_mode);
  read_colour_map();
  read_body();
}

const PictureMode& PictureLoader::read_header(std::string_view name) {
  // The search starts at the member's first byte; the FORM type and the masking are not
  // looked at.
  stream_.open(name);
  stream_.find_tag("BMHD");
  if (observer_ != nullptr) {
    observer_->chunk("BMHD", stream_.offset());
  }
  const uint16_t width = stream_.next_word();
  const uint16_t height = stream_.next_word();
  stream_.next_word();  // x origin
  stream_.next_word();  // y origin
  const uint8_t planes = stream_.next_byte();
  // The compression byte is looked at where it lies, in the stream's buffer, without
  // reading on: the search for CMAP starts right behind the planes, as it always has. A
  // header that the buffer cuts there is taken for ByteRun1, as every body once was.
  const std::span<const uint8_t> ahead = stream_.inline_bytes();
  constexpr size_t kCompressionAhead = kBmhdCompressionOffset - kBmhdPlanesOffset - 1;
  coding_ = ahead.size() > kCompressionAhead ? body_coding(ahead[kCompressionAhead])
                                             : BodyCoding::kByteRun1;
  if (observer_ != nullptr) {
    observer_->header(width, height, planes);
    constexpr size_t kMaskingAhead = kBmhdMaskingOffset - kBmhdPlanesOffset - 1;
    if (ahead.size() > kCompressionAhead) {
      if (ahead[kMaskingAhead] == kMaskPlane) {
        observer_->mask_plane();
      }
      if (ahead[kCompressionAhead] > static_cast<uint8_t>(BodyCoding::kByteRun1)) {
        observer_->unknown_compression(ahead[kCompressionAhead]);
      }
    }
  }
  // Refused before anything on screen changes.
  const PictureMode* mode = find_picture_mode(width, height, planes);
  if (mode == nullptr) {
    fatal_.fail(container::kMsgUnknownLbm,
                "picture " + stream_.name() + " of a size no mode has: " + std::to_string(width) +
                    " x " + std::to_string(height) + ", " + std::to_string(planes) + " planes");
  }
  geometry_ = geometry_of(*mode);
  return *mode;
}

// 3 x 2^planes colour map bytes, 8-bit components truncated to 6 bits, into the target
// from its first byte; the rest keeps the zeros of the fade to black.
void PictureLoader::read_colour_map() {
  stream_.find_tag("CMAP");
  if (observer_ != nullptr) {
    observer_->chunk("CMAP", stream_.offset());
  }
  screen::PaletteBytes& target = palette_.target();
  const uint16_t colour_bytes = static_cast<uint16_t>(3u << geometry_.planes);
  // At once from the stream's buffer when the map lies there whole, before its last byte
  // (as next_byte would give it, without a refill); else byte by byte.
  if (const uint8_t* map = stream_.take_inline(colour_bytes)) {
    for (size_t i = 0; i < colour_bytes; ++i) {
      target[i] = static_cast<uint8_t>(map[i] >> 2);
    }
    return;
  }
  for (size_t i = 0; i < colour_bytes; ++i) {
    target[i] = static_cast<uint8_t>(stream_.next_byte() >> 2);
  }
}

void PictureLoader::read_body() {
  stream_.find_tag("BODY");
  if (observer_ != nullptr) {
    observer_->chunk("BODY", stream_.offset());
  }
  decode_body(stream_, machine_, geometry_, coding_, fatal_);
  machine_.dos().files().close(stream_.handle());
}

}  // namespace picture
