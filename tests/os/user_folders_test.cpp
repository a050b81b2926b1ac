// The user's folders by one rule: a variable counts only when it holds an absolute path.

#include "os/user_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/environment.h"

namespace os {
namespace {

TEST(user_folders, AVariableCountsOnlyAsAnAbsolutePath) {
  using Path = std::optional<std::filesystem::path>;
  const struct {
    const char* name;
    std::optional<std::string> home;
    std::optional<std::string> state;  // XDG_STATE_HOME
    Path home_folder;
    Path state_folder;
  } cases[] = {
      {"both set", "/home/ann", "/var/ann", "/home/ann", "/var/ann"},
      {"the XDG variable unset: in the home folder", "/home/ann", std::nullopt, "/home/ann",
       "/home/ann/.local/state"},
      {"the XDG variable relative: as if unset", "/home/ann", "state", "/home/ann",
       "/home/ann/.local/state"},
      {"HOME relative", "ann", std::nullopt, std::nullopt, std::nullopt},
      {"HOME empty", "", std::nullopt, std::nullopt, std::nullopt},
      {"HOME unset, the XDG variable set", std::nullopt, "/var/ann", std::nullopt, "/var/ann"},
      {"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::Environment env;
    env.set("HOME", c.home);
    env.set("XDG_STATE_HOME", c.state);
    EXPECT_EQ(home_folder(), c.home_folder);
    EXPECT_EQ(xdg_folder("XDG_STATE_HOME", ".local/state"), c.state_folder);
  }
}

}  // namespace
}  // namespace os
