#pragma once
// What a verb that runs the engine says when it stopped: kept apart from cli.h, which the
// packer (vxpack) shares and which runs no engine.

#include <exception>
#include <string>

namespace vxtool {

// What a verb says when the engine or the files stopped it on `file`: an ending of the engine
// as every place says why the engine ended (shell/ending_cause.h), "FILE: CAUSE (DAMAGE) (the
// reader ends with "MESSAGE")", so that no verb says a bare "File error."; anything else as it
// says itself. `container`: the file is a container, whose damage is said (not a picture or an
// article file seen before it is packed).
std::string failure_text(const std::string& file, const std::exception& e, bool container = true);

}  // namespace vxtool
