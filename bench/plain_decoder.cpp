/*
 * Decodes IFF ILBM and PBM pictures from bytes in memory into a PlainPicture. plain_decode walks
 * the chunks after the 12-byte FORM header, takes the size and plane count from BMHD and the
 * colours from CMAP, and on the first BODY after a BMHD unpacks every row of every plane with
 * unpack_row, then returns at once. plain_decode_file gets the bytes with open, fstat and read
 * before the same decoding. planes_to_pixels turns four planes into one byte per pixel through a
 * spread table built on first use.
 */
#include "bench/plain_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace bench {
namespace {

uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t be16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// One ByteRun1 row of `size` bytes into `dst`; returns where the input stopped.
size_t unpack_row(std::span<const uint8_t> in, size_t at, uint8_t* dst, size_t size) {
  size_t done = 0;
  while (done < size && at < in.size()) {
    const uint8_t n = in[at++];
    // A control byte n below 0x80 copies the next n + 1 bytes as they are, so 3 copies 4. The
    // count is cut to the row's room and the bytes left, but `at` still moves past all n + 1, so a
    // literal run cut at the row's end uses up its input.
    if (n < 0x80) {
      const size_t count = std::min({size_t{n} + 1, size - done, in.size() - at});
      std::memcpy(dst + done, in.data() + at, count);
      at += n + 1u;
      done += count;
    } else if (n != 0x80 && at < in.size()) {
      const size_t count = std::min(size_t{257u - n}, size - done);
      std::memset(dst + done, in[at++], count);
      done += count;
    }
  }
  // A literal run cut at the end of the bytes leaves `at` past the end, so it is clamped for the
  // next row's call.
  return std::min(at, in.size());
}

}  // namespace

bool plain_decode(std::span<const uint8_t> file, PlainPicture& out) {
  if (file.size() < 12 || std::memcmp(file.data(), "FORM", 4) != 0) {
    return false;
  }
  const bool chunky = std::memcmp(file.data() + 8, "PBM ", 4) == 0;
  size_t at = 12;
  bool have_header = false;
  while (at + 8 <= file.size()) {
    const uint8_t* chunk = file.data() + at;
    // The stated chunk size is cut to the bytes left, so the subspan never reaches past the file.
    const size_t size = std::min<size_t>(be32(chunk + 4), file.size() - at - 8);
    const std::span<const uint8_t> data = file.subspan(at + 8, size);
    if (std::memcmp(chunk, "BMHD", 4) == 0 && size >= 9) {
      out.width = be16(data.data());
      out.height = be16(data.data() + 2);
      out.planes = data[8];
      have_header = true;
    } else if (std::memcmp(chunk, "CMAP", 4) == 0) {
      std::memcpy(out.colours.data(), data.data(), std::min(size, out.colours.size()));
    } else if (std::memcmp(chunk, "BODY", 4) == 0 && have_header) {
      // A planar row takes width / 8 bytes per plane (640 gives 80), a chunky row one byte per
      // pixel; planes are capped at the four arrays in PlainPicture.
      const size_t row = chunky ? out.width : out.width / 8u;
      const size_t planes = chunky ? 1 : std::min<size_t>(out.planes, 4);
      // Each plane is a 64 KB array: 80 x 480 = 38400 and 320 x 200 = 64000 fit, anything larger
      // is refused.
      if (row * out.height > 0x10000) {
        return false;
      }
      size_t in = 0;
      for (size_t y = 0; y < out.height; ++y) {
        for (size_t p = 0; p < planes; ++p) {
          in = unpack_row(data, in, out.memory[p].data() + y * row, row);
        }
      }
      return true;
    }
    // Chunks are padded to an even length, so an odd size skips one byte more.
    at += 8 + size + (size & 1);
  }
  // Reached when no BODY follows a BMHD, including a file that is only the 12-byte header.
  return false;
}

bool plain_decode_file(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                       PlainPicture& out) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat st {};
  bool whole = ::fstat(fd, &st) == 0;
  bytes.resize(whole ? static_cast<size_t>(st.st_size) : 0);
  // read may return fewer bytes than asked, so it loops; a return of 0 or -1 ends the loop with
  // `whole` false. An empty file does no read and then fails in plain_decode on its size.
  for (size_t done = 0; whole && done < bytes.size();) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    whole = n > 0;
    done += whole ? static_cast<size_t>(n) : 0;
  }
  ::close(fd);
  return whole && plain_decode(bytes, out);
}

void planes_to_pixels(const std::array<const uint8_t*, 4>& planes, int width, int height,
                      uint8_t* pixels) {
  // Each plane byte spread to eight bytes of 0 or 1, leftmost pixel first, so that a byte of
  // all four planes gives its eight pixels in four look-ups and three shifts.
  static const std::array<uint64_t, 256> spread = [] {
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
      uint8_t bytes[8];
      for (int k = 0; k < 8; ++k) {
        bytes[k] = static_cast<uint8_t>((b >> (7 - k)) & 1);
      }
      std::memcpy(&table[static_cast<size_t>(b)], bytes, sizeof bytes);
    }
    return table;
  }();
  // `pixels` must hold width / 8 x 8 x height bytes; any width left over after the last whole byte
  // is dropped.
  const size_t row_bytes = static_cast<size_t>(width) / 8;
  for (size_t i = 0; i < row_bytes * static_cast<size_t>(height); ++i) {
    // Plane k shifted by k sets bit k of every pixel byte; each spread byte is 0 or 1, so shifts
    // up to 3 never carry into a neighbour. Both the table and this copy go through memcpy, so the
    // leftmost pixel lands first whatever the machine's byte order.
    const uint64_t eight = spread[planes[0][i]] | spread[planes[1][i]] << 1 |
                           spread[planes[2][i]] << 2 | spread[planes[3][i]] << 3;
    std::memcpy(pixels, &eight, sizeof eight);
    pixels += sizeof eight;
  }
}

}  // namespace bench
