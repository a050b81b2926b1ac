#include "tools/rig/picture_viewer.h"

#include <utility>

namespace rig {

PictureViewer::PictureViewer(Engine& engine, picture::ViewerHooks hooks)
    : input_(engine.machine(), engine.screen(), engine.layout().links(), engine.fatal()),
      pictures_(engine.machine(), engine.stream(), engine.palette(), engine.screen(), input_,
                engine.fatal(), std::move(hooks)) {}

}  // namespace rig
