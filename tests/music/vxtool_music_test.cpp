// `vxtool music` renders what the reader plays: the module is loaded as the reader loads it,
// four reads of FFF0h bytes from the member's first byte, so a loop that runs past the
// sample's end plays the container's bytes behind the module, not zeros.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "container/container_writer.h"
#include "music/module_builder.h"
#include "music/music.h"
#include "os/regular_file.h"
#include "support/test_machine.h"
#include "support/vxtool_run.h"
#include "tools/rig/engine.h"
#include "tools/rig/module_player.h"

namespace {

using vxtest::Cell;
using vxtest::note;

TEST(VxtoolMusic, ALoopPastTheSampleEndPlaysTheBytesBehindTheModule) {
  vxtest::ModuleBuilder m(1);
  vxtest::SampleDesc sample;
  sample.bytes.assign(16, 0x90);
  sample.loop_start = 0;
  sample.loop_end = 32;
  m.instrument(sample);
  m.order({0}).set(0, 0, 0, Cell{note(2, 0), 1, 64});
  vxtest::TempDir dir;
  container::write_container(dir.path() / "Vx#4.exe",
                             {{"MODUL.DRV", vxtest::bytes_of("VX-DRV")},
                              {"SAXOPHO.STM", m.build()},
                              {"AFTER.BIN", std::vector<uint8_t>(64, 0x70)}});

  // The reader's way.
  rig::Engine engine({.folder = dir.path()});
  music::Music& music = engine.music();
  music.init_music(1, 80);
  music.start_music();
  std::vector<uint8_t> reader(music.driver().interrupt_rate_hz());  // one second
  music.driver().render(reader.data(), reader.size());
  ASSERT_NE(std::count(reader.begin(), reader.end(), reader[0]), long(reader.size()))
      << "the note plays";

  // The tool's, one second at the same rate.
  ASSERT_EQ(vxtest::run_vxtool(dir.path(), {"music", "Vx#4.exe", "--speed", "80", "--seconds", "1",
                                            "-o", "out.wav"})
                .status,
            0);
  const std::vector<uint8_t> wav = dir.read("out.wav");
  ASSERT_EQ(wav.size(), 44u + reader.size() + (reader.size() & 1));
  EXPECT_TRUE(std::equal(reader.begin(), reader.end(), wav.begin() + 44));
}

// The WAV file is written as it renders but appears only whole: a write that fails half-way
// (the file size limit, as a full disk) leaves nothing, and a link at its name is replaced,
// never written through.
TEST(VxtoolMusic, TheWavAppearsOnlyWholeAndNeverThroughALink) {
  namespace fs = std::filesystem;
  vxtest::ModuleBuilder m(1);
  vxtest::SampleDesc sample;
  sample.bytes.assign(16, 0x90);
  m.instrument(sample);
  m.order({0}).set(0, 0, 0, Cell{note(2, 0), 1, 64});
  vxtest::TestMachine tm;
  tm.write_container({{"MODUL.DRV", vxtest::bytes_of("VX-DRV")}, {"SAXOPHO.STM", m.build()}});
  tm.dir.write("victim", vxtest::bytes_of("kept"));
  fs::create_symlink("victim", tm.dir.path() / "out.wav");
  const auto run = [&](const std::string& limit) {
    return vxtest::run_vxtool(tm.dir.path(),
                              {"music", "Vx#4.exe", "--seconds", "10", "-o", "out.wav"},
                              {limit, ""})
        .status;
  };
  const auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tm.dir.path())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = entries();

  EXPECT_EQ(run("trap '' XFSZ; ulimit -f 40; "), 1);
  EXPECT_EQ(entries(), before);
  EXPECT_TRUE(fs::is_symlink(tm.dir.path() / "out.wav"));

  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(entries(), before);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tm.dir.path() / "out.wav")));
  EXPECT_EQ(tm.dir.read("victim"), vxtest::bytes_of("kept"));
}

// The tool reads only the container's directory and the module: what it reads is what the
// whole file gives, with a directory past the first bytes it reads, without the module, and
// with the module's bytes running on into the next member.
TEST(VxtoolMusic, ReadingOnlyTheDirectoryAndTheModuleGivesWhatTheWholeFileGives) {
  vxtest::ModuleBuilder m(1);
  vxtest::SampleDesc sample;
  sample.bytes.assign(16, 0x90);
  m.instrument(sample);
  std::vector<container::MemberData> many;
  for (int i = 0; i < 4000; ++i) {  // a directory of about 100 KB
    many.push_back({"MEMBER-WITH-A-LONG-NAME-" + std::to_string(i), {0x11}});
  }
  std::vector<container::MemberData> with_module = many;
  with_module.push_back({"SAXOPHO.STM", m.build()});
  with_module.push_back({"AFTER.BIN", std::vector<uint8_t>(64, 0x70)});
  const std::vector<std::vector<container::MemberData>> cases = {
      with_module, many, {{"SAXOPHO.STM", m.build()}, {"AFTER.BIN", {1, 2, 3}}}};
  vxtest::TempDir dir;
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const std::filesystem::path path = dir.path() / ("c" + std::to_string(c));
    ASSERT_TRUE(container::write_container(path, cases[c]));
    const std::vector<uint8_t> whole = dir.read("c" + std::to_string(c));
    os::RegularFile file;
    std::string reason;
    ASSERT_TRUE(file.open(path, os::kMaxInputFileBytes, &reason)) << reason;
    std::optional<std::vector<uint8_t>> module;
    ASSERT_TRUE(rig::read_module_as_loaded(file, module, &reason)) << reason;
    EXPECT_EQ(module, rig::module_as_loaded(whole));
    EXPECT_EQ(module.has_value(), c != 1);
  }
}

}  // namespace
