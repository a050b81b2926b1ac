#include "png_bytes.h"

#include <stdexcept>
#include <string>

#include "os/png.h"

namespace vxexport {

std::vector<uint8_t> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    throw std::runtime_error("PNG: an empty image");
  }
  std::vector<uint8_t> png;
  std::string error;
  if (!os::encode_png_paletted(image.width, image.height, image.pixels.data(), png, &error)) {
    throw std::runtime_error("PNG: " + error);
  }
  return png;
}

}  // namespace vxexport
