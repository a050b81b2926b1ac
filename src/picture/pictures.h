#pragma once
// Full-screen IFF pictures (FORM ILBM with 4 planes, FORM PBM with 8): the loader that
// decodes a picture from the member stream straight into display memory in the mode its
// size selects, the viewer that waits for the button and rebuilds the reader screen, and
// the intro picture.

#include <cstdint>
#include <functional>
#include <string_view>

#include "picture/picture_loader.h"

// The machine, stream, fatal path and palette are declared by the loader's header.
namespace screen {
class Screen;
}  // namespace screen
namespace input {
class Input;
}

namespace picture {

inline constexpr std::string_view kIntroPicture = "BEGIN.LBM";

// What the viewer calls in the layers above it.
struct ViewerHooks {
  std::function<void()> start_music;   // Music::start_music
  std::function<void()> show_article;  // the reader's show_article
};

class Pictures {
 public:
  Pictures(platform::Machine& machine, container::MemberStream& stream, screen::Palette& palette,
           screen::Screen& screen, input::Input& input, container::Fatal& fatal, ViewerHooks hooks,
           PictureObserver* observer = nullptr);

  void show_picture(std::string_view name);
  void show_intro_picture();  // "BEGIN.LBM", then music_after_picture() is false
  void load_picture(std::string_view name);

  bool music_after_picture() const { return music_after_picture_; }
  uint8_t planes() const { return loader_.geometry().planes; }
  const PictureGeometry& geometry() const { return loader_.geometry(); }
  // The loader the viewer shows its pictures with, for a tool that only loads or decodes.
  PictureLoader& loader() { return loader_; }

 private:
  platform::Machine& machine_;
  screen::Palette& palette_;
  screen::Screen& screen_;
  input::Input& input_;
  ViewerHooks hooks_;
  bool music_after_picture_ = true;  // set until the intro has been shown
  PictureLoader loader_;             // the stream, the fatal exit and the picture geometry
};

}  // namespace picture
