#pragma once
// An issue on read-only media (a CD, a mounted archive): its configuration file cannot be
// created or written in its folder, so the reader keeps it in the user's state folder,
// $XDG_STATE_HOME/vellaxo/ (~/.local/state/vellaxo/ when unset), one file per issue named
// after the folder and a hash of the container's full path, and reads it from there next
// time. A configuration file already in the read-only folder is copied there first, so
// its answers count and the colour scheme can be written back.

#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

// The reader's state folder: $XDG_STATE_HOME/vellaxo (~/.local/state/vellaxo when unset),
// or nothing when neither variable is set.
std::optional<std::filesystem::path> state_folder();

// The file that stands in for the configuration file `config_name` of the issue in
// `folder` (whose container is `container_name`), kept in `state`, or nothing when the
// folder takes it (or there is no state folder).
std::optional<std::filesystem::path> config_fallback(
    const std::filesystem::path& folder, const std::string& container_name,
    const std::string& config_name,
    const std::optional<std::filesystem::path>& state = state_folder());

// The state file's name for a container at `container_path` (absolute).
std::string config_fallback_name(const std::filesystem::path& container_path);

}  // namespace desktop
