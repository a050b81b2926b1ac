#pragma once
// The reader's full-screen picture viewer on an engine of the rig, built as the reader builds
// it: the pointer and button input over the page layout's link table, and picture::Pictures
// over the engine's machine, member stream, palette and screen, ending through its Fatal.
// What the reader does around a picture (start the music, show the article again) is the
// caller's, through `hooks`.

#include "input/input.h"
#include "picture/pictures.h"
#include "tools/rig/engine.h"

namespace rig {

class PictureViewer {
 public:
  PictureViewer(Engine& engine, picture::ViewerHooks hooks);
  PictureViewer(const PictureViewer&) = delete;
  PictureViewer& operator=(const PictureViewer&) = delete;

  input::Input& input() { return input_; }
  picture::Pictures& pictures() { return pictures_; }

 private:
  input::Input input_;
  picture::Pictures pictures_;
};

}  // namespace rig
