#include "tools/lbm/lbm_encoder.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace lbm {
namespace {

void put_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  put_u16(out, v >> 16);
  put_u16(out, v & 0xFFFF);
}
void put_tag(std::vector<uint8_t>& out, std::string_view tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}
void put_chunk(std::vector<uint8_t>& out, std::string_view tag, const std::vector<uint8_t>& data) {
  put_tag(out, tag);
  put_u32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2 != 0) {
    out.push_back(0);  // chunks are padded to an even length
  }
}

// Pixel aspect (x : y) that shows the size at 4:3.
std::array<uint8_t, 2> aspect_of(int width, int height) {
  if (width == 320 && height == 200) {
    return {5, 6};
  }
  if (width == 640 && height == 350) {
    return {35, 48};
  }
  return {1, 1};
}

std::vector<uint8_t> bmhd(int width, int height, int planes) {
  std::vector<uint8_t> d;
  put_u16(d, static_cast<uint32_t>(width));
  put_u16(d, static_cast<uint32_t>(height));
  put_u16(d, 0);  // x origin
  put_u16(d, 0);  // y origin
  d.push_back(static_cast<uint8_t>(planes));
  d.push_back(0);  // no mask
  d.push_back(1);  // ByteRun1
  d.push_back(0);  // pad
  put_u16(d, 0);   // transparent colour
  const auto aspect = aspect_of(width, height);
  d.push_back(aspect[0]);
  d.push_back(aspect[1]);
  put_u16(d, static_cast<uint32_t>(width));   // page width
  put_u16(d, static_cast<uint32_t>(height));  // page height
  return d;
}

std::vector<uint8_t> cmap(const IndexedImage& image, int planes) {
  std::vector<uint8_t> d(3u << planes, 0);
  for (size_t i = 0; i < image.palette.size() && i < (1u << planes); ++i) {
    std::copy(image.palette[i].begin(), image.palette[i].end(), d.begin() + 3 * i);
  }
  return d;
}

// The paint program's private settings: a version word, the page size, then zeros.
std::vector<uint8_t> dpps(int width, int height) {
  std::vector<uint8_t> d;
  put_u16(d, 1);
  put_u16(d, static_cast<uint32_t>(width));
  put_u16(d, static_cast<uint32_t>(height));
  d.resize(110, 0);
  return d;
}

// One colour-cycling range, switched off: pad, rate, flags, low, high.
std::vector<uint8_t> crng() {
  std::vector<uint8_t> d;
  put_u16(d, 0);
  put_u16(d, 0x0AAA);
  put_u16(d, 0);
  d.push_back(1);
  d.push_back(7);
  return d;
}

// Body rows of an indexed image: per row, each plane's bytes (ILBM) or the pixels (PBM).
std::vector<uint8_t> body(const IndexedImage& image, Form form, int planes, int step) {
  const int w = image.width / step;
  const int h = image.height / step;
  std::vector<uint8_t> out;
  std::vector<uint8_t> row;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = image.pixels.data() + static_cast<size_t>(y * step) * image.width;
    if (form == Form::kPbm) {
      row.assign(static_cast<size_t>(w), 0);
      for (int x = 0; x < w; ++x) {
        row[static_cast<size_t>(x)] = src[x * step];
      }
      const auto packed = byterun1(row.data(), row.size());
      out.insert(out.end(), packed.begin(), packed.end());
      continue;
    }
    const int row_bytes = (w + 15) / 16 * 2;
    for (int p = 0; p < planes; ++p) {
      row.assign(static_cast<size_t>(row_bytes), 0);
      for (int x = 0; x < w; ++x) {
        if ((src[x * step] >> p) & 1) {
          row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
      const auto packed = byterun1(row.data(), row.size());
      out.insert(out.end(), packed.begin(), packed.end());
    }
  }
  return out;
}

size_t find(const std::vector<uint8_t>& bytes, size_t from, std::string_view tag) {
  return static_cast<size_t>(std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                         bytes.end(), tag.begin(), tag.end()) -
                             bytes.begin());
}

}  // namespace

std::vector<uint8_t> byterun1(const uint8_t* bytes, size_t count) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && bytes[i + run] == bytes[i]) {
      ++run;
    }
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(257 - run));  // 81h..FFh, never 80h
      out.push_back(bytes[i]);
      i += run;
      continue;
    }
    // A literal stretch up to the next run of three or more (or 128 bytes).
    size_t n = 0;
    while (i + n < count && n < 128) {
      if (i + n + 2 < count && bytes[i + n] == bytes[i + n + 1] &&
          bytes[i + n] == bytes[i + n + 2]) {
        break;
      }
      ++n;
    }
    if (n == 0) {
      continue;  // the run check above takes it
    }
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), bytes + i, bytes + i + n);
    i += n;
  }
  return out;
}

std::vector<uint8_t> encode(const IndexedImage& image, Form form) {
  const int planes = form == Form::kPbm ? 8 : 4;
  std::vector<uint8_t> inner;
  put_tag(inner, form == Form::kPbm ? "PBM " : "ILBM");
  put_chunk(inner, "BMHD", bmhd(image.width, image.height, planes));
  put_chunk(inner, "CMAP", cmap(image, planes));
  const size_t extras_start = inner.size();  // the reader searches "BODY" from here on
  put_chunk(inner, "DPPS", dpps(image.width, image.height));
  put_chunk(inner, "CRNG", crng());
  // The thumbnail: a quarter of the size each way, its own size first.
  std::vector<uint8_t> tiny;
  put_u16(tiny, static_cast<uint32_t>(image.width / 4));
  put_u16(tiny, static_cast<uint32_t>(image.height / 4));
  const auto tiny_body = body(image, form, planes, 4);
  tiny.insert(tiny.end(), tiny_body.begin(), tiny_body.end());
  std::vector<uint8_t> with_tiny = inner;
  put_chunk(with_tiny, "TINY", tiny);
  // The reader finds chunks by searching their tags: a thumbnail whose bytes happen to
  // spell "BODY" would be taken for the body, so such a thumbnail is left out.
  if (find(with_tiny, extras_start, "BODY") == with_tiny.size()) {
    inner = std::move(with_tiny);
  }
  put_chunk(inner, "BODY", body(image, form, planes, 1));

  std::vector<uint8_t> out;
  put_tag(out, "FORM");
  put_u32(out, static_cast<uint32_t>(inner.size()));
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

std::optional<Form> form_for(int width, int height, size_t colours, std::string* error) {
  auto fail = [&](const std::string& text) -> std::optional<Form> {
    if (error) {
      *error = text;
    }
    return std::nullopt;
  };
  const bool small = width == 320 && height == 200;
  const bool large = width == 640 && (height == 350 || height == 480);
  if (!small && !large) {
    return fail("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                "; the reader shows 320 x 200 (16 or 256 colours), 640 x 350 (16 colours) and "
                "640 x 480 (16 colours)");
  }
  if (colours <= 16) {
    return Form::kIlbm;
  }
  if (small && colours <= 256) {
    return Form::kPbm;
  }
  return fail(
      "the picture has " + std::to_string(colours) + " colours; " +
      (small ? "320 x 200 pictures allow 256"
             : std::to_string(width) + " x " + std::to_string(height) + " pictures allow 16"));
}

std::optional<IndexedImage> index_pixels(int width, int height, const std::vector<uint32_t>& rgb,
                                         size_t max_colours) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(rgb.size());
  std::unordered_map<uint32_t, uint8_t> index;
  for (size_t i = 0; i < rgb.size(); ++i) {
    const uint32_t c = rgb[i] & 0xFFFFFF;
    auto it = index.find(c);
    if (it == index.end()) {
      if (image.palette.size() >= max_colours) {
        return std::nullopt;
      }
      it = index.emplace(c, static_cast<uint8_t>(image.palette.size())).first;
      image.palette.push_back(
          {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
    image.pixels[i] = it->second;
  }
  return image;
}

}  // namespace lbm
