// `vxtool music` renders what the reader plays: the module is loaded as the reader loads it,
// four reads of FFF0h bytes from the member's first byte, so a loop that runs past the
// sample's end plays the container's bytes behind the module, not zeros.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "container/container.h"
#include "driver_rig.h"
#include "music/music.h"

namespace {

using vxtest::Cell;
using vxtest::note;

class NoFatal : public container::Fatal {
 public:
  [[noreturn]] void exit_with_message(uint8_t message) override {
    ADD_FAILURE() << "message " << int(message);
    throw message;
  }
};

TEST(VxtoolMusic, ALoopPastTheSampleEndPlaysTheBytesBehindTheModule) {
  vxtest::ModuleBuilder m(1);
  vxtest::SampleDesc sample;
  sample.bytes.assign(16, 0x90);
  sample.loop_start = 0;
  sample.loop_end = 32;
  m.instrument(sample);
  m.order({0}).set(0, 0, 0, Cell{note(2, 0), 1, 64});
  vxtest::TestMachine tm;
  tm.write_container({{"MODUL.DRV", vxtest::bytes_of("VX-DRV")},
                      {"SAXOPHO.STM", m.build()},
                      {"AFTER.BIN", std::vector<uint8_t>(64, 0x70)}});

  // The reader's way.
  tm.machine.dos().memory().resize(tm.machine.dos().get_psp(), 4096);
  NoFatal fatal;
  container::Container container(tm.machine, fatal);
  music::Music music(tm.machine, container, fatal);
  music.init_music(1, 80);
  music.start_music();
  std::vector<uint8_t> reader(music.driver().interrupt_rate_hz());  // one second
  music.driver().render(reader.data(), reader.size());
  ASSERT_NE(std::count(reader.begin(), reader.end(), reader[0]), long(reader.size()))
      << "the note plays";

  // The tool's, one second at the same rate.
  const std::string command = "cd '" + tm.dir.path().string() +
                              "' && '" VX_BIN_DIR
                              "/vxtool' music Vx#4.exe --speed 80 --seconds 1 -o out.wav "
                              ">/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<uint8_t> wav = tm.dir.read("out.wav");
  ASSERT_EQ(wav.size(), 44u + reader.size() + (reader.size() & 1));
  EXPECT_TRUE(std::equal(reader.begin(), reader.end(), wav.begin() + 44));
}

}  // namespace
