// A small module-to-WAV renderer on libxmp, the anchor for `vxtool music` as a whole
// process: renders a module file for a number of seconds as unsigned 8-bit mono without
// interpolation, written to the WAV file as it renders.
//   xmp_render MODULE RATE SECONDS OUT.wav

#include <xmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/files/wav_header.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: xmp_render MODULE RATE SECONDS OUT.wav\n");
    return 2;
  }
  const int rate = std::atoi(argv[2]);
  const long seconds = std::atol(argv[3]);
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module(ctx, argv[1]) != 0) {
    std::fprintf(stderr, "xmp_render: cannot load %s\n", argv[1]);
    return 1;
  }
  if (xmp_start_player(ctx, rate, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED | XMP_FORMAT_MONO) != 0) {
    std::fprintf(stderr, "xmp_render: cannot start the player\n");
    return 1;
  }
  xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  FILE* out = std::fopen(argv[4], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "xmp_render: cannot write %s\n", argv[4]);
    return 1;
  }
  const uint32_t total = static_cast<uint32_t>(seconds * rate);
  const std::vector<uint8_t> header = toolfiles::wav_header(total, static_cast<uint32_t>(rate));
  std::fwrite(header.data(), 1, header.size(), out);
  std::vector<uint8_t> buffer(16384);
  for (uint32_t left = total; left > 0;) {
    const uint32_t n = left < buffer.size() ? left : static_cast<uint32_t>(buffer.size());
    xmp_play_buffer(ctx, buffer.data(), static_cast<int>(n), 0);
    std::fwrite(buffer.data(), 1, n, out);
    left -= n;
  }
  if (total & 1) {
    std::fputc(0, out);
  }
  const bool ok = std::fclose(out) == 0;
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return ok ? 0 : 1;
}
