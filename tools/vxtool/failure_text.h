#pragma once
// What a verb that runs the engine says when it stopped: kept apart from cli.h, which the
// packer (vxpack) shares and which runs no engine.

#include <exception>
#include <string>

namespace vxtool {

// What a verb says when the engine or the files stopped it on `file` (a container): an
// ending of the engine as "FILE: CAUSE (the reader ends with "MESSAGE")", so that no verb
// says a bare "File error."; anything else as it says itself.
std::string failure_text(const std::string& file, const std::exception& e);

}  // namespace vxtool
