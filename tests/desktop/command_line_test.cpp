#include "desktop/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/source_file.h"

namespace desktop {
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
  EXPECT_EQ(cl.scale, hosts::ScaleMode::kInteger);
  EXPECT_TRUE(cl.text_window);
  EXPECT_EQ(parse({"--window", "--scale=nearest"}).fullscreen, false);
  EXPECT_EQ(parse({"--window", "--scale=nearest"}).scale, hosts::ScaleMode::kNearest);
  EXPECT_EQ(parse({"--", "-odd name"}).issue, "-odd name");
  EXPECT_EQ(parse({"x", "--help"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(parse({"-h"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::kVersion);
}

TEST(CommandLine, TheSettingsOptions) {
  const CommandLine cl = parse({"--config", "my.conf", "--set", "sound.volume=40", "--setup",
                                "--set=window.scale=integer", "/mnt/cd"});
  EXPECT_EQ(cl.action, CommandLine::Action::kRun);
  EXPECT_EQ(cl.config, "my.conf");
  EXPECT_EQ(cl.set, (std::vector<std::string>{"sound.volume=40", "window.scale=integer"}));
  EXPECT_TRUE(cl.setup);
  EXPECT_EQ(cl.issue, "/mnt/cd");
  EXPECT_EQ(parse({"--config=x.conf"}).config, "x.conf");
  const CommandLine print = parse({"--print-config-path", "--config", "y.conf"});
  EXPECT_EQ(print.action, CommandLine::Action::kPrintConfigPath);
  EXPECT_EQ(print.config, "y.conf");
  const std::string help = usage_text("/home/me/.config/vellaxo/vellaxo.conf");
  EXPECT_NE(help.find("Settings: /home/me/.config/vellaxo/vellaxo.conf\n"), std::string::npos);
  EXPECT_NE(help.find("F1"), std::string::npos);
}

using vxtest::source_file;

// --help, the manual's table of options and the man page's OPTIONS list the same options.
TEST(option_help, TheManualsListEveryOption) {
  const std::string manual = source_file("docs/reader.md");
  const std::string man = source_file("docs/man/vellaxo.1");
  const std::string options = manual.substr(manual.find("| Option | What it does |"), 2000);
  for (const OptionHelp& o : option_help()) {
    std::string_view names = o.names;
    while (!names.empty()) {
      const size_t comma = names.find(", ");
      const std::string name(names.substr(0, comma));
      names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 2);
      EXPECT_NE(options.find("`" + name + "`"), std::string::npos) << "reader.md lacks " << name;
      std::string flag;
      for (const char c : name.substr(0, name.find(' '))) {
        flag += c == '-' ? std::string("\\-") : std::string(1, c);
      }
      bool listed = false;
      for (size_t at = man.find("\n.TP\n.B"); at != std::string::npos;
           at = man.find("\n.TP\n.B", at + 1)) {
        listed = listed || man.substr(at + 5, man.find('\n', at + 5) - at - 5).find(flag) !=
                               std::string::npos;
      }
      EXPECT_TRUE(listed) << "vellaxo.1 lacks " << flag;
    }
  }
}

TEST(CommandLine, UsageErrors) {
  const std::vector<std::vector<std::string_view>> bad = {
      {"--bogus"}, {"-x"},       {"--scale"}, {"--scale", "blurry"}, {"--scale=2"}, {"a", "b"},
      {""},        {"--config"}, {"--set"},   {"--config="}};
  for (const auto& args : bad) {
    const CommandLine cl = parse(args);
    EXPECT_EQ(cl.action, CommandLine::Action::kUsageError) << args[0];
    EXPECT_FALSE(cl.error.empty());
  }
}

TEST(CommandLine, ScaleModeNamesRoundTrip) {
  for (const hosts::ScaleMode m :
       {hosts::ScaleMode::kSharp, hosts::ScaleMode::kInteger, hosts::ScaleMode::kNearest}) {
    EXPECT_EQ(hosts::parse_scale_mode(hosts::scale_mode_name(m)), m);
  }
  EXPECT_EQ(hosts::parse_scale_mode("Sharp"), std::nullopt);
}

}  // namespace
}  // namespace desktop
