#include "os/png.h"

#include <png.h>

#include <cstdio>
#include <unordered_map>

#include "os/new_file.h"
#include "os/regular_file.h"

namespace os {

namespace {

std::vector<uint8_t> to_rgb(int width, int height, const uint32_t* pixels) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
  }
  return rgb;
}

// Bytes of `format` (RGB or RGBA) as a PNG file.
bool encode_png_direct(int width, int height, uint32_t format, const uint8_t* bytes,
                       std::vector<uint8_t>& png, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // First the size, then the bytes.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, bytes, 0, nullptr)) {
    png.resize(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, bytes, 0, nullptr)) {
      png.resize(size);
      return true;
    }
  }
  if (error) {
    *error = image.message;
  }
  return false;
}

}  // namespace

bool encode_png_rgb(int width, int height, const uint32_t* pixels, std::vector<uint8_t>& png,
                    std::string* error) {
  const std::vector<uint8_t> rgb = to_rgb(width, height, pixels);
  return encode_png_direct(width, height, PNG_FORMAT_RGB, rgb.data(), png, error);
}

bool encode_png_rgba(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png,
                     std::string* error) {
  return encode_png_direct(width, height, PNG_FORMAT_RGBA, rgba, png, error);
}

bool encode_png_indexed(int width, int height, const uint8_t* indices,
                        std::span<const uint32_t> palette, std::vector<uint8_t>& png,
                        std::string* error) {
  std::vector<uint8_t> colormap;  // RGB, one triple per palette entry
  colormap.reserve(palette.size() * 3);
  for (const uint32_t rgb : palette) {
    colormap.insert(colormap.end(), {static_cast<uint8_t>(rgb >> 16),
                                     static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, indices, 0, colormap.data())) {
    png.resize(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, indices, 0, colormap.data())) {
      png.resize(size);
      return true;
    }
  }
  if (error) {
    *error = image.message;
  }
  return false;
}

bool encode_png_paletted(int width, int height, const uint32_t* pixels, std::vector<uint8_t>& png,
                         std::string* error) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices(count);
  std::unordered_map<uint32_t, uint8_t> index_of;
  uint32_t last_rgb = 0;
  uint8_t last_index = 0;
  bool have_last = false;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t rgb = pixels[i] & 0xFFFFFFu;
    if (have_last && rgb == last_rgb) {
      indices[i] = last_index;  // runs of one colour are the common case
      continue;
    }
    auto [at, added] = index_of.try_emplace(rgb, static_cast<uint8_t>(index_of.size()));
    if (added) {
      if (index_of.size() > 256) {
        return encode_png_rgb(width, height, pixels, png, error);  // more than a palette holds
      }
      palette.push_back(rgb);
    }
    indices[i] = at->second;
    last_rgb = rgb;
    last_index = at->second;
    have_last = true;
  }
  return encode_png_indexed(width, height, indices.data(), palette, png, error);
}

// For build-time generators and tests; files read from an issue's folder never come here.
bool write_png_rgb(const std::filesystem::path& path, int width, int height, const uint32_t* pixels,
                   std::string* error) {
  std::vector<uint8_t> png;
  if (!encode_png_rgb(width, height, pixels, png, error)) {
    return false;
  }
  if (replace_file(path, png) != 0) {
    if (error) {
      *error = "cannot write " + path.string();
    }
    return false;
  }
  return true;
}

bool read_png_rgb(const std::filesystem::path& path, PngImage& out, std::string* error) {
  std::string reason;
  const auto bytes = read_regular_file(path, kMaxInputFileBytes, &reason);
  if (!bytes) {
    if (error) {
      *error = "cannot read " + path.string() + ": " + reason;
    }
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) {
    if (error) {
      *error = image.message;
    }
    return false;
  }
  if (static_cast<uint64_t>(image.width) * image.height > kMaxPngPixels) {
    png_image_free(&image);
    if (error) {
      *error = path.string() + ": " + std::to_string(image.width) + " x " +
               std::to_string(image.height) + " pixels is larger than any picture here";
    }
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    if (error) {
      *error = image.message;
    }
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    out.pixels[i] = (static_cast<uint32_t>(rgb[i * 3]) << 16) |
                    (static_cast<uint32_t>(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
  }
  return true;
}

}  // namespace os
