// Runs the built reader in a folder with an empty container (the reader ends at its first
// read of it, after the setup) with the answers piped on its standard input.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "config/expected_texts.h"
#include "support/test_machine.h"

namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct ReaderRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Pipes `keys` (printf syntax) into the reader started in `dir` with `args`.
ReaderRun run_reader(const vxtest::TempDir& dir, const std::string& keys,
                     const std::string& args = "") {
  const char* bin = std::getenv("VX_BIN");
  if (bin == nullptr) {
    ADD_FAILURE() << "VX_BIN is not set";
    return {};
  }
  dir.write("Vx#4.exe", {});
  // The reader's own settings and state stay in the folder too.
  const std::string cmd = "cd '" + dir.path().string() + "' && printf '" + keys +
                          "' | XDG_CONFIG_HOME=\"$PWD/config\" XDG_STATE_HOME=\"$PWD/state\" "
                          "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                          bin + "/vellaxo' " + args + " > out.txt 2> err.txt";
  const int raw = std::system(cmd.c_str());
  ReaderRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file(dir.path() / "out.txt");
  r.err = read_file(dir.path() / "err.txt");
  return r;
}

TEST(SetupEndToEnd, PipedAnswersWriteTheFile) {
  vxtest::TempDir dir;
  const ReaderRun r = run_reader(dir, "x9\\r3z0");
  EXPECT_EQ(dir.read("Vx.Cfg"), (std::vector<uint8_t>{0, 3, 10}));
  // The dialog, byte for byte, with no control sequences in piped output; what the reader
  // prints after it (the container is empty) is not this test's business.
  const std::string dialog = std::string(vxtest::kDialogText1) + "3" + vxtest::kDialogText2 + "0";
  EXPECT_EQ(r.out.substr(0, dialog.size()), dialog);
}

TEST(SetupEndToEnd, ExistingFileSkipsTheDialog) {
  vxtest::TempDir dir;
  dir.write("Vx.Cfg", {1, 2, 90});
  const ReaderRun r = run_reader(dir, "00");
  EXPECT_EQ(r.out.find("Vellaxo config"), std::string::npos);
  EXPECT_EQ(dir.read("Vx.Cfg").at(1), 2);
  EXPECT_EQ(dir.read("Vx.Cfg").at(2), 90);
}

TEST(SetupEndToEnd, InputEndingEarlyLeavesNoFileAndFails) {
  vxtest::TempDir dir;
  const ReaderRun r = run_reader(dir, "1");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Vx.Cfg"));
  EXPECT_EQ(r.out, std::string(vxtest::kDialogText1) + "1" + vxtest::kDialogText2);
  EXPECT_NE(r.err.find("Vx.Cfg was not written"), std::string::npos);
}

// --setup asks again: the answers take the old file's place once both are given (the ending
// writes its scheme into them); a setup left half-answered leaves the old file as it was.
TEST(SetupEndToEnd, SetupAsksAgainAndKeepsTheOldFileUntilAnswered) {
  vxtest::TempDir dir;
  dir.write("Vx.Cfg", {1, 2, 90});
  const ReaderRun half = run_reader(dir, "3", "--setup");
  EXPECT_EQ(half.status, 1);
  EXPECT_EQ(dir.read("Vx.Cfg"), (std::vector<uint8_t>{1, 2, 90}));
  const ReaderRun whole = run_reader(dir, "30", "--setup");
  EXPECT_EQ(whole.out.substr(0, 14), "Vellaxo config");
  EXPECT_EQ(dir.read("Vx.Cfg"), (std::vector<uint8_t>{0, 3, 10}));
}

// --config names the settings file (made absolute), which --print-config-path prints.
TEST(SetupEndToEnd, ConfigNamesTheSettingsFile) {
  vxtest::TempDir dir;
  const ReaderRun r = run_reader(dir, "", "--config my.conf --print-config-path");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, (dir.path() / "my.conf").string() + "\n");
}

}  // namespace
