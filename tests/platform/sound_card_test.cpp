// The sound card through the machine's ports: the converters, the SoundBlaster's reset and
// direct mode, the speaker's pulse widths, and port 61h kept once.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_machine.h"

namespace {

using Write = std::pair<uint16_t, uint8_t>;

// One parameterised case: the port writes in the order they are sent, and the level the sound card
// must report after them; name also becomes the generated test's name.
struct LevelCase {
  const char* name;
  std::vector<Write> writes;
  uint8_t level;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << c.name;
}

// Channel 2 in mode 0 with low-then-high access, both gate bits set, then the count.
std::vector<Write> speaker_pulse(uint16_t width, uint8_t gate = 0x03) {
  // For width 500, the two count bytes written to port 42h are 0xF4 and then 0x01.
  return {{0x43, 0xB0},
          {0x61, gate},
          {0x42, static_cast<uint8_t>(width)},
          {0x42, static_cast<uint8_t>(width >> 8)}};
}

// Level 0x80 is silence. A width of 60 gives 127, and 120 or more gives the full 255. Gate 0x01
// keeps the speaker silent. After DSP command 0x10, the next byte is a direct sample, heard only
// after 0xD1 and not once 0xD3 follows.
std::vector<LevelCase> level_cases() {
  return {
      {"silence_at_start", {}, 0x80},
      {"converter_on_lpt1", {{0x378, 0x12}}, 0x12},
      {"converter_on_lpt2", {{0x3BC, 0xFE}}, 0xFE},
      {"dsp_direct_byte_with_speaker_on", {{0x22C, 0xD1}, {0x22C, 0x10}, {0x22C, 0x33}}, 0x33},
      {"dsp_direct_byte_with_speaker_off", {{0x22C, 0x10}, {0x22C, 0x33}}, 0x80},
      {"dsp_speaker_switched_off_again",
       {{0x22C, 0xD1}, {0x22C, 0xD3}, {0x22C, 0x10}, {0x22C, 0x33}},
       0x80},
      {"speaker_half_pulse", speaker_pulse(60), 127},
      {"speaker_full_pulse", speaker_pulse(120), 255},
      {"speaker_longer_pulse_is_full", speaker_pulse(500), 255},
      {"speaker_gate_closed", speaker_pulse(60, 0x01), 0x80},
  };
}

class SoundCardLevelTest : public testing::TestWithParam<LevelCase> {};

// Each case builds a fresh machine, so no level or DSP state carries over from another case.
TEST_P(SoundCardLevelTest, PortWritesSetTheLevel) {
  vxtest::TestMachine tm;
  for (const auto& [port, value] : GetParam().writes) {
    tm.machine.out(port, value);
  }
  EXPECT_EQ(tm.machine.sound_card().level(), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Writes, SoundCardLevelTest, testing::ValuesIn(level_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The DSP's ports here are reset at 226h, read data at 22Ah and status at 22Ch. Ports it does not
// answer, inside that range or past it, read 0xFF.
TEST(SoundCard, DspAnswersItsResetAndAlwaysTakesCommands) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  EXPECT_EQ(m.in(0x22A), 0xFF) << "no reset yet";
  EXPECT_EQ(m.in(0x22C), 0x00) << "bit 7 clear: ready";
  m.out(0x226, 1);
  EXPECT_EQ(m.in(0x22A), 0xFF) << "the reset is still high";
  m.out(0x226, 0);
  EXPECT_EQ(m.in(0x22A), 0xAA);
  EXPECT_EQ(m.in(0x22E), 0xFF) << "a DSP port without an answer";
  EXPECT_EQ(m.in(0x230), 0xFF) << "past the DSP's ports";
}

// With the card marked absent, the reset pulse gives no 0xAA, status reads 0xFF, and the
// direct-sample commands leave the level silent.
TEST(SoundCard, WithoutASoundBlasterItsPortsStayQuiet) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.sound_card().set_soundblaster_present(false);
  m.out(0x226, 1);
  m.out(0x226, 0);
  EXPECT_EQ(m.in(0x22A), 0xFF);
  EXPECT_EQ(m.in(0x22C), 0xFF);
  m.out(0x22C, 0xD1);
  m.out(0x22C, 0x10);
  m.out(0x22C, 0x33);
  EXPECT_EQ(m.sound_card().level(), 0x80);
}

// Port 61h starts at zero and reads back unchanged, and the sound card takes that same byte as its
// speaker gate.
TEST(SoundCard, Port61hReadsBackWhatWasWritten) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  EXPECT_EQ(m.in(0x61), 0x00);
  m.out(0x61, 0x4B);
  EXPECT_EQ(m.in(0x61), 0x4B);
  EXPECT_EQ(m.sound_card().speaker_gate(), 0x4B);
}

}  // namespace
