#include "png_bytes.h"

#include <png.h>

#include <map>
#include <stdexcept>

namespace vxexport {

std::vector<uint8_t> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    throw std::runtime_error("PNG: an empty image");
  }
  // The colours, numbered, while there are at most 256.
  std::map<uint32_t, uint8_t> index;
  for (const uint32_t p : image.pixels) {
    if (index.size() > 256) {
      break;
    }
    index.emplace(p, static_cast<uint8_t>(index.size()));
  }
  const bool indexed = index.size() <= 256;

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  std::vector<uint8_t> data;
  std::vector<uint8_t> colour_map;
  if (indexed) {
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(index.size());
    colour_map.resize(3 * index.size());
    for (const auto& [colour, i] : index) {
      colour_map[3u * i] = static_cast<uint8_t>(colour >> 16);
      colour_map[3u * i + 1] = static_cast<uint8_t>(colour >> 8);
      colour_map[3u * i + 2] = static_cast<uint8_t>(colour);
    }
    data.reserve(image.pixels.size());
    for (const uint32_t p : image.pixels) {
      data.push_back(index.at(p));
    }
  } else {
    png.format = PNG_FORMAT_RGB;
    data.reserve(image.pixels.size() * 3);
    for (const uint32_t p : image.pixels) {
      data.insert(data.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                               static_cast<uint8_t>(p)});
    }
  }
  png_alloc_size_t size = 0;
  const void* map = indexed ? colour_map.data() : nullptr;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, data.data(), 0, map)) {
    throw std::runtime_error(std::string("PNG: ") + png.message);
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, data.data(), 0, map)) {
    throw std::runtime_error(std::string("PNG: ") + png.message);
  }
  out.resize(size);
  return out;
}

}  // namespace vxexport
