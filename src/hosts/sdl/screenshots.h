#pragma once
// Screenshots (F12): the frame as the emulated screen holds it, at the mode's own size and
// without the pointer, as a paletted PNG; on request also a copy at 4:3, each pixel repeated
// a whole number of times across and down, as a monitor would show the mode. They go into
// the issue's folder when it takes a new file, else into "vellaxo" in the
// user's pictures folder (made when missing): an issue on a CD or in a read-only archive
// still gets its screenshots. Each is a new file, `vellaxo-NNNN.png` (its copy
// `vellaxo-NNNN-4x3.png`), the first number whose name is free; a name taken by anything, a
// link pointing nowhere included, is skipped, and nothing is written through a link.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hosts {

// "vellaxo-0001.png" for n = 1; with `copy_43`, "vellaxo-0001-4x3.png".
std::string screenshot_name(int n, bool copy_43 = false);

// How often each pixel is repeated across and down in the 4:3 copy of a width x height
// frame: the fewest repeats giving at least 1200 rows with a shape within 3 % of 4:3
// (320 x 200: 5 x 6, 1600 x 1200; 640 x 480: 3 x 3, 1920 x 1440; 640 x 350: 3 x 4,
// 1920 x 1400; the text screen's 720 x 400: 3 x 4, 2160 x 1600).
struct PixelRepeats {
  int across = 1;
  int down = 1;
  bool operator==(const PixelRepeats&) const = default;
};
PixelRepeats four_by_three_repeats(int width, int height);

// The user's pictures folder with "vellaxo" appended: $XDG_PICTURES_DIR, else the
// XDG_PICTURES_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else
// $HOME/Pictures. Nothing when none can be told ($HOME unset and no absolute setting).
std::optional<std::filesystem::path> pictures_folder();

// The folders a screenshot is tried in, in order: the issue's folder, then the pictures
// folder.
std::vector<std::filesystem::path> screenshot_folders(const std::filesystem::path& issue_folder);

// Saves the width x height frame (0xRRGGBB) into the first of `folders` that takes it (the
// later ones are made when missing) and, with `copy_43`, its 4:3 copy beside it. Returns the
// report for standard error: one line per file written, with its full path, or the reason
// each folder refused.
std::string save_screenshot(const uint32_t* pixels, int width, int height,
                            const std::vector<std::filesystem::path>& folders, bool copy_43);

}  // namespace hosts
