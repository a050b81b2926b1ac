// libFLAC's stream encoder into memory; the seek and tell callbacks let it write the final
// STREAMINFO (sample count, frame sizes, MD5) over the first one.

#include "tools/export/flac_writer.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vxexport {
namespace {

struct Sink {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

FLAC__StreamEncoderWriteStatus write_bytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                           size_t count, uint32_t, uint32_t, void* data) {
  Sink& sink = *static_cast<Sink*>(data);
  if (sink.bytes.size() < sink.position + count) {
    sink.bytes.resize(sink.position + count);
  }
  std::memcpy(sink.bytes.data() + sink.position, buffer, count);
  sink.position += count;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
  Sink& sink = *static_cast<Sink*>(data);
  if (offset > sink.bytes.size()) {
    return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
  }
  sink.position = static_cast<size_t>(offset);
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data) {
  *offset = static_cast<const Sink*>(data)->position;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

struct EncoderDeleter {
  void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};

struct MetadataDeleter {
  void operator()(FLAC__StreamMetadata* m) const { FLAC__metadata_object_delete(m); }
};

std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter> vorbis_comment(const FlacTags& tags) {
  std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter> block(
      FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT));
  if (!block) {
    throw std::runtime_error("FLAC: no memory for the tags");
  }
  for (const auto& [name, value] : tags) {
    FLAC__StreamMetadata_VorbisComment_Entry entry{};
    if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(),
                                                                        value.c_str())) {
      throw std::runtime_error("FLAC: the tag " + name + " was refused");
    }
    // The block takes the entry's bytes over, unless it refuses them.
    if (!FLAC__metadata_object_vorbiscomment_append_comment(block.get(), entry, false)) {
      std::free(entry.entry);
      throw std::runtime_error("FLAC: the tag " + name + " was refused");
    }
  }
  return block;
}

}  // namespace

std::vector<uint8_t> encode_flac(const std::vector<uint8_t>& samples, uint32_t rate_hz,
                                 const FlacTags& tags) {
  std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
  if (!encoder) {
    throw std::runtime_error("FLAC: no encoder");
  }
  FLAC__StreamEncoder* e = encoder.get();
  bool ok = FLAC__stream_encoder_set_channels(e, 1) &&
            FLAC__stream_encoder_set_bits_per_sample(e, 8) &&
            FLAC__stream_encoder_set_sample_rate(e, rate_hz) &&
            FLAC__stream_encoder_set_compression_level(e, 5) &&
            FLAC__stream_encoder_set_total_samples_estimate(e, samples.size());
  const auto comments = vorbis_comment(tags);
  FLAC__StreamMetadata* metadata[1] = {comments.get()};
  ok = ok && FLAC__stream_encoder_set_metadata(e, metadata, 1);
  Sink sink;
  ok = ok && FLAC__stream_encoder_init_stream(e, write_bytes, seek, tell, nullptr, &sink) ==
                 FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  if (!ok) {
    throw std::runtime_error("FLAC: the encoder refused the stream's format");
  }
  // Unsigned 8-bit to signed, in blocks.
  constexpr size_t kBlock = 4096;
  FLAC__int32 block[kBlock];
  for (size_t at = 0; at < samples.size(); at += kBlock) {
    const size_t n = std::min(kBlock, samples.size() - at);
    for (size_t i = 0; i < n; ++i) {
      block[i] = static_cast<FLAC__int32>(samples[at + i]) - 128;
    }
    const FLAC__int32* channels[1] = {block};
    if (!FLAC__stream_encoder_process(e, channels, static_cast<uint32_t>(n))) {
      throw std::runtime_error(std::string("FLAC: ") +
                               FLAC__stream_encoder_get_resolved_state_string(e));
    }
  }
  if (!FLAC__stream_encoder_finish(e)) {
    throw std::runtime_error("FLAC: the stream could not be finished");
  }
  sink.bytes.resize(std::max(sink.position, sink.bytes.size()));
  return std::move(sink.bytes);
}

}  // namespace vxexport
