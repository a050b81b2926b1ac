#include "hosts/sdl/screenshots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "os/new_file.h"
#include "os/png.h"
#include "os/user_folders.h"

namespace hosts {
namespace {

constexpr int kMaxScreenshots = 9999;
// The 4:3 copy is at least this many rows high, and its shape this close to 4:3.
constexpr int kCopyMinRows = 1200;
constexpr double kCopyShapeTolerance = 0.03;
constexpr int kMaxRepeats = 16;
// user-dirs.dirs is a few lines; anything far larger is not read.
constexpr size_t kMaxUserDirsBytes = 64 * 1024;

// The text of a regular file of at most `limit` bytes; nothing for anything else (a FIFO
// is not waited on).
std::optional<std::string> read_small_file(const std::filesystem::path& path, size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= limit) {
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.resize(static_cast<size_t>(n));
      text = std::move(bytes);
    }
  }
  ::close(fd);
  return text;
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: `XDG_PICTURES_DIR="$HOME/Pictures"` or an
// absolute path in quotes.
std::optional<std::filesystem::path> user_dirs_pictures(
    std::string_view text, const std::optional<std::filesystem::path>& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    }
    if (!line.starts_with(kKey)) {
      continue;
    }
    line.remove_prefix(kKey.size());
    const size_t quote = line.find('"');
    if (quote == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view value = line.substr(0, quote);
    if (value.starts_with("$HOME")) {
      if (!home) {
        return std::nullopt;
      }
      return std::filesystem::path(home->string() + std::string(value.substr(5)));
    }
    if (value.starts_with("/")) {
      return std::filesystem::path(std::string(value));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// The frame with each pixel repeated `r.across` times across and `r.down` times down.
std::vector<uint32_t> repeat_pixels(const uint32_t* pixels, int width, int height, PixelRepeats r) {
  const size_t out_w = static_cast<size_t>(width) * static_cast<size_t>(r.across);
  std::vector<uint32_t> out(out_w * static_cast<size_t>(height) * static_cast<size_t>(r.down));
  for (int y = 0; y < height; ++y) {
    uint32_t* row = out.data() + static_cast<size_t>(y) * static_cast<size_t>(r.down) * out_w;
    for (int x = 0; x < width; ++x) {
      const uint32_t c =
          pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      for (int i = 0; i < r.across; ++i) {
        row[static_cast<size_t>(x) * static_cast<size_t>(r.across) + static_cast<size_t>(i)] = c;
      }
    }
    for (int d = 1; d < r.down; ++d) {
      std::copy(row, row + out_w, row + static_cast<size_t>(d) * out_w);
    }
  }
  return out;
}

}  // namespace

std::string screenshot_name(int n, bool copy_43) {
  char name[40];
  std::snprintf(name, sizeof name, copy_43 ? "vellaxo-%04d-4x3.png" : "vellaxo-%04d.png", n);
  return name;
}

PixelRepeats four_by_three_repeats(int width, int height) {
  if (width <= 0 || height <= 0) {
    return {};
  }
  const int first_down = std::max(1, (kCopyMinRows + height - 1) / height);
  PixelRepeats nearest{};
  double nearest_off = 1e9;
  for (int down = first_down; down <= std::max(first_down, kMaxRepeats); ++down) {
    const double wanted_w = down * height * 4.0 / 3.0;
    const int across = std::max(1, static_cast<int>(std::lround(wanted_w / width)));
    const double off = std::abs(across * width - wanted_w) / wanted_w;
    if (off <= kCopyShapeTolerance) {
      return {across, down};
    }
    if (off < nearest_off) {
      nearest_off = off;
      nearest = {across, down};
    }
  }
  return nearest;
}

std::optional<std::filesystem::path> pictures_folder() {
  const std::optional<std::filesystem::path> home = os::home_folder();
  std::optional<std::filesystem::path> pictures;
  if (const char* set = std::getenv("XDG_PICTURES_DIR"); set && set[0] == '/') {
    pictures = set;
  } else {
    if (const auto config = os::xdg_folder("XDG_CONFIG_HOME", ".config")) {
      if (const auto text = read_small_file(*config / "user-dirs.dirs", kMaxUserDirsBytes)) {
        pictures = user_dirs_pictures(*text, home);
      }
    }
    if (!pictures && home) {
      pictures = *home / "Pictures";
    }
  }
  if (!pictures) {
    return std::nullopt;
  }
  return *pictures / "vellaxo";
}

std::vector<std::filesystem::path> screenshot_folders(const std::filesystem::path& issue_folder) {
  std::vector<std::filesystem::path> folders = {issue_folder};
  if (auto pictures = pictures_folder()) {
    folders.push_back(std::move(*pictures));
  }
  return folders;
}

std::string save_screenshot(const uint32_t* pixels, int width, int height,
                            const std::vector<std::filesystem::path>& folders, bool copy_43) {
  std::vector<uint8_t> png;
  std::string error;
  if (!os::encode_png_paletted(width, height, pixels, png, &error)) {
    return "vellaxo: cannot make a screenshot: " + error + "\n";
  }
  std::string refusals;  // why each folder did not take it
  for (size_t f = 0; f < folders.size(); ++f) {
    const std::filesystem::path& folder = folders[f];
    std::error_code ec;
    if (f > 0) {
      std::filesystem::create_directories(folder, ec);  // the issue's folder is never made
    }
    int err = 0;
    int n = 1;
    for (; n <= kMaxScreenshots; ++n) {
      err = ec ? ec.value() : os::create_new_file(folder / screenshot_name(n), png);
      if (err != EEXIST) {
        break;
      }
    }
    if (err != 0) {
      refusals += (refusals.empty() ? ": " : "; ") + folder.string() + ": " +
                  (err == EEXIST ? std::string("no free name left") : std::strerror(err));
      continue;
    }
    std::string report = "vellaxo: screenshot " + (folder / screenshot_name(n)).string() + "\n";
    if (copy_43) {
      const PixelRepeats r = four_by_three_repeats(width, height);
      const std::vector<uint32_t> big = repeat_pixels(pixels, width, height, r);
      const std::filesystem::path path = folder / screenshot_name(n, true);
      std::vector<uint8_t> big_png;
      if (!os::encode_png_paletted(width * r.across, height * r.down, big.data(), big_png,
                                   &error)) {
        report += "vellaxo: cannot make the 4:3 screenshot: " + error + "\n";
      } else if (const int e = os::create_new_file(path, big_png); e != 0) {
        report += "vellaxo: cannot write " + path.string() + ": " + std::strerror(e) + "\n";
      } else {
        report += "vellaxo: screenshot " + path.string() + "\n";
      }
    }
    return report;
  }
  return "vellaxo: cannot save a screenshot" +
         (refusals.empty() ? ": no folder to put it in" : refusals) + "\n";
}

}  // namespace hosts
