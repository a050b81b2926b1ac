// `vxtool new`: the starter issue builds with its own script, passes `vxtool check`, and
// the reader reads it (contents, the article, the picture, music on) and quits.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/reader.h"
#include "support/session_script.h"
#include "support/test_machine.h"
#include "support/vxtool_run.h"

namespace {

namespace fs = std::filesystem;

TEST(VxtoolNew, TheStarterIssueBuildsChecksAndReads) {
  vxtest::TempDir dir;
  ASSERT_EQ(vxtest::run_vxtool(dir.path(), {"new", "starter"}).status, 0);
  // A picture dropped into pictures/ is taken; a file that is no picture is named.
  std::filesystem::copy_file(dir.path() / "starter/pictures/PICTURE.png",
                             dir.path() / "starter/pictures/extra.png");
  dir.write("starter/pictures/notes.md", vxtest::bytes_of("to do\n"));
  const std::string build =
      "sh " + vxtest::shell_quote((dir.path() / "starter/build.sh").string()) + " > " +
      vxtest::shell_quote((dir.path() / "build.log").string()) + " 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0)
      << std::string(dir.read("build.log").begin(), dir.read("build.log").end());
  const std::vector<uint8_t> log = dir.read("build.log");
  const std::string said(log.begin(), log.end());
  EXPECT_NE(said.find("ok: 2 articles"), std::string::npos) << said;
  EXPECT_NE(said.find("build.sh: skipped pictures/notes.md: vxtool lbm cannot take it"),
            std::string::npos)
      << said;
  const auto list = vxtest::run_vxtool(dir.path(), {"list", "starter/issue/Vx#4.exe"});
  EXPECT_NE(list.out.find("EXTRA.LBM "), std::string::npos) << list.out;

  // A second `new` into a folder that is not empty writes nothing.
  EXPECT_EQ(vxtest::run_vxtool(dir.path(), {"new", "starter"}).status, 1);

  vxtest::TestMachine t;
  fs::copy_file(dir.path() / "starter/issue/Vx#4.exe", t.dir.path() / "Vx#4.exe");
  t.dir.write("Vx.Cfg", {0, 1, 50});  // music on the converter
  shell::Reader reader(t.machine);
  vxtest::SessionScript script(t, reader);
  script.pull_audio_each_poll(64);
  script.close_picture()
      .follow(vxtest::Link::kArticle)
      .click(0x82)
      .follow(vxtest::Link::kPicture)
      .close_picture();
  EXPECT_EQ(script.run(), 0);
  EXPECT_EQ(t.host.text(), "Have a nice DOS (or other system) at least 7.0");
}

}  // namespace
