// The site's FLAC, read back by libFLAC's own decoder: the very samples, and the tags.

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/export/flac_writer.h"

namespace {

struct Decoded {
  std::vector<uint8_t> samples;  // back to unsigned 8-bit
  uint32_t rate_hz = 0;
  std::map<std::string, std::string> tags;
};

struct Source {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  Decoded out;
};

FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                   void* data) {
  Source& s = *static_cast<Source*>(data);
  const size_t n = std::min(*bytes, s.bytes.size() - s.at);
  std::memcpy(buffer, s.bytes.data() + s.at, n);
  s.at += n;
  *bytes = n;
  return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                     const FLAC__int32* const buffer[], void* data) {
  Source& s = *static_cast<Source*>(data);
  for (uint32_t i = 0; i < frame->header.blocksize; ++i) {
    s.out.samples.push_back(static_cast<uint8_t>(buffer[0][i] + 128));
  }
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* data) {
  Source& s = *static_cast<Source*>(data);
  if (m->type == FLAC__METADATA_TYPE_STREAMINFO) {
    s.out.rate_hz = m->data.stream_info.sample_rate;
  } else if (m->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
    for (uint32_t i = 0; i < m->data.vorbis_comment.num_comments; ++i) {
      const auto& c = m->data.vorbis_comment.comments[i];
      const std::string entry(reinterpret_cast<const char*>(c.entry), c.length);
      const size_t eq = entry.find('=');
      s.out.tags[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  }
}

void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {
  ADD_FAILURE() << "the decoder met an error";
}

Decoded decode(const std::vector<uint8_t>& flac) {
  Source source{flac, 0, {}};
  FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
  FLAC__stream_decoder_set_metadata_respond(d, FLAC__METADATA_TYPE_VORBIS_COMMENT);
  EXPECT_EQ(FLAC__stream_decoder_init_stream(d, read, nullptr, nullptr, nullptr, nullptr, write,
                                             metadata, error, &source),
            FLAC__STREAM_DECODER_INIT_STATUS_OK);
  EXPECT_TRUE(FLAC__stream_decoder_process_until_end_of_stream(d));
  FLAC__stream_decoder_finish(d);
  FLAC__stream_decoder_delete(d);
  return source.out;
}

TEST(encode_flac, DecodesToTheSameSamplesAndTags) {
  std::vector<uint8_t> samples(10007);  // not a whole number of blocks
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<uint8_t>((i * 37) ^ (i >> 5));
  }
  samples.front() = 0;
  samples.back() = 255;
  const vxexport::FlacTags tags = {
      {"TITLE", "Vellaxo szaxofon"}, {"ALBUM", "Vellaxo #4"}, {"DESCRIPTION", "árvíztűrő = ok"}};
  const Decoded d = decode(vxexport::encode_flac(samples, 22096, tags));
  EXPECT_EQ(d.rate_hz, 22096u);
  EXPECT_EQ(d.samples, samples);
  EXPECT_EQ(d.tags, (std::map<std::string, std::string>(tags.begin(), tags.end())));
}

}  // namespace
