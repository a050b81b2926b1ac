#include "hosts/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace hosts {
namespace {

CommandLine parse(std::vector<std::string_view> args) {
  return parse_command_line(args);
}

TEST(CommandLine, NoArgumentsIsTodaysRun) {
  const CommandLine cl = parse({});
  EXPECT_EQ(cl.action, CommandLine::Action::kRun);
  EXPECT_EQ(cl.issue, "");
  EXPECT_FALSE(cl.fullscreen.has_value());
  EXPECT_FALSE(cl.scale.has_value());
  EXPECT_FALSE(cl.text_window);
}

TEST(CommandLine, OptionsAndTheIssue) {
  const CommandLine cl = parse({"--fullscreen", "--scale", "integer", "--text-window", "/mnt/cd"});
  EXPECT_EQ(cl.action, CommandLine::Action::kRun);
  EXPECT_EQ(cl.issue, "/mnt/cd");
  EXPECT_EQ(cl.fullscreen, true);
  EXPECT_EQ(cl.scale, ScaleMode::kInteger);
  EXPECT_TRUE(cl.text_window);
  EXPECT_EQ(parse({"--window", "--scale=nearest"}).fullscreen, false);
  EXPECT_EQ(parse({"--window", "--scale=nearest"}).scale, ScaleMode::kNearest);
  EXPECT_EQ(parse({"--", "-odd name"}).issue, "-odd name");
  EXPECT_EQ(parse({"x", "--help"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(parse({"-h"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::kVersion);
}

TEST(CommandLine, UsageErrors) {
  const std::vector<std::vector<std::string_view>> bad = {
      {"--bogus"}, {"-x"}, {"--scale"}, {"--scale", "blurry"}, {"--scale=2"}, {"a", "b"}, {""}};
  for (const auto& args : bad) {
    const CommandLine cl = parse(args);
    EXPECT_EQ(cl.action, CommandLine::Action::kUsageError) << args[0];
    EXPECT_FALSE(cl.error.empty());
  }
}

TEST(CommandLine, ScaleModeNamesRoundTrip) {
  for (const ScaleMode m : {ScaleMode::kSharp, ScaleMode::kInteger, ScaleMode::kNearest}) {
    EXPECT_EQ(parse_scale_mode(scale_mode_name(m)), m);
  }
  EXPECT_EQ(parse_scale_mode("Sharp"), std::nullopt);
}

}  // namespace
}  // namespace hosts
