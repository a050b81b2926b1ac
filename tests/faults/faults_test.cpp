// Fault injection on the demo issue: the container cut short, directory entries pointing
// past the file, a directory without its terminator, members with bytes flipped, a failing
// disk and damaged configuration files. Each case runs the start-up and a short session (the
// intro, a picture, the gallery with all its pictures, paging, back, the program link, the
// scheme and music buttons) that ends by quitting, with the music playing.
//
// Whatever the damage, the reader ends through its own exit with the message the damage
// calls for (the goodbye where it only shows or plays garbage, "File error." for a picture
// cut short, ...), a fatal one with its cause kept for the host's line on standard error: no
// crash, no sanitizer report, no hang (the script's poll budget), and
// the configuration file is either as it was or three bytes whose first is a scheme the
// reader wrote and whose other two are unchanged. Random flips may hit what ends the reader
// or not; each such case names the few endings its damage can lead to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/directory_reader.h"
#include "container/fatal.h"
#include "music/music.h"
#include "shell/messages.h"
#include "shell/reader.h"
#include "support/demo_issue.h"
#include "support/session_script.h"
#include "support/test_machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

using container::kMsgFileError;
using container::kMsgGoodbye;
using container::kMsgOutOfSegment;
using container::kMsgUnknownLbm;
using Endings = std::vector<uint8_t>;  // container::kMsg...

struct Fault {
  std::string name;
  std::function<void(Bytes&)> damage;  // on the container's bytes; may be empty
  Endings endings;                     // the messages the reader may end with
  Bytes config = {1, 1, 50};           // the converter on LPT1: music plays
  // Further set-up on the machine and its folder (a directory for the configuration, a
  // failing disk); may be empty.
  std::function<void(vxtest::TestMachine&)> set_up;
};

void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

// A fault in the container alone.
Fault damaged(std::string name, Endings endings, std::function<void(Bytes&)> damage) {
  return {std::move(name), std::move(damage), std::move(endings), {1, 1, 50}, {}};
}

const Bytes& demo() {
  static const Bytes bytes = vxtest::demo_container_bytes();  // read once, never changed
  return bytes;
}
const container::Directory& demo_directory() {
  static const container::Directory directory = container::read_directory(demo());
  return directory;
}
// The demo's entry of that name (every name asked for is there).
const container::DirectoryEntry& entry(const std::string& name) {
  const container::DirectoryEntry* e = demo_directory().find(name);
  if (e == nullptr) {
    throw std::out_of_range("no member " + name);
  }
  return *e;
}

void put_u32(Bytes& file, size_t at, uint32_t v) {
  for (size_t k = 0; k < 4; ++k) {
    file[at + k] = static_cast<uint8_t>(v >> (8 * k));
  }
}

std::string test_name(std::string s) {
  for (char& c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      c = '_';
    }
  }
  return s;
}

void add_truncations(std::vector<Fault>& out) {
  const size_t size = demo().size();
  const container::Directory& d = demo_directory();
  const size_t dir_start = d.start;
  // Inside the header and the directory: before the image end, in the first entry, in the
  // middle of the directory, at and just after the terminator.
  std::vector<size_t> lengths = {0,
                                 3,
                                 dir_start - 1,
                                 dir_start,
                                 dir_start + 3,
                                 d.entries[1].size_at() + 2,
                                 d.entries[d.entries.size() / 2].entry_at + 1,
                                 d.terminator_at,
                                 d.terminator_at + 1};
  // And spread over the members.
  for (size_t i = 1; lengths.size() < 40; ++i) {
    lengths.push_back(size * i / 32);
  }
  for (size_t n : lengths) {
    // The last member, a picture of the gallery, is always cut: its body runs out.
    out.push_back(
        damaged("cut_at_" + std::to_string(n), {kMsgFileError}, [n](Bytes& b) { b.resize(n); }));
  }
}

// The members the session meets: the screen resources, the music, the articles and every
// picture it opens.
const std::vector<std::string> kSessionMembers = {
    "VX.PIC",    "VX.CHR",      "MENU.PIC",  "MODUL.DRV", "SAXOPHO.STM", "TARTALOM.TXT",
    "BEGIN.LBM", "GALLERY.TXT", "PIC13.LBM", "PIC12.LBM", "PIC10.LBM",   "PIC0D.LBM"};
const std::vector<std::string> kPicturesAndModule = {"BEGIN.LBM", "PIC13.LBM", "PIC12.LBM",
                                                     "PIC10.LBM", "PIC0D.LBM", "SAXOPHO.STM"};
bool is_picture(const std::string& member) {
  return member.size() > 4 && member.substr(member.size() - 4) == ".LBM";
}

void add_bad_entries(std::vector<Fault>& out) {
  const uint32_t past_end = static_cast<uint32_t>(demo().size()) + 1000;
  struct Change {
    const char* what;
    bool offset;  // else the size
    uint32_t value;
  };
  const Change changes[] = {{"size_ffff", false, 0xFFFF},
                            {"size_64k", false, 0x10000},
                            {"size_ffffffff", false, 0xFFFFFFFF},
                            {"offset_past_end", true, past_end},
                            {"offset_ffffffff", true, 0xFFFFFFF0}};
  for (const std::string& member : kSessionMembers) {
    // Pictures are read as a stream up to their body's end; the module by four reads that
    // may find nothing; every other member is loaded whole into one 64 KB block.
    const bool picture = is_picture(member);
    const bool whole = !picture && member != music::kModuleMember;
    for (const Change& c : changes) {
      const size_t at = c.offset ? entry(member).offset_at() : entry(member).size_at();
      const uint32_t value = c.value;
      uint8_t ending = kMsgGoodbye;  // the bytes found there shown or played, garbage or not
      if (whole && !c.offset && value > 0xFFFF) {
        ending = kMsgOutOfSegment;
      } else if (picture && c.offset) {
        ending = kMsgFileError;  // no FORM, no chunks: the search runs out of file
      }
      out.push_back(damaged(member + "_" + c.what, {ending},
                            [at, value](Bytes& b) { put_u32(b, at, value); }));
    }
  }
}

void add_unterminated_directories(std::vector<Fault>& out) {
  const size_t term = demo_directory().terminator_at;
  const size_t intro_name = entry("BEGIN.LBM").entry_at;
  const size_t module_name = entry("SAXOPHO.STM").entry_at;
  // The terminator overwritten: names that are there are still found.
  out.push_back(damaged("no_terminator", {kMsgGoodbye}, [term](Bytes& b) { b[term] = 'X'; }));
  // ... and a name that is not there walks on into the members' bytes.
  out.push_back(
      damaged("no_terminator_missing_intro", {kMsgFileError}, [term, intro_name](Bytes& b) {
        b[term] = 'X';
        b[intro_name + 8] = 'X';  // BEGIN.LBX
      }));
  out.push_back(
      damaged("no_terminator_missing_module", {kMsgFileError}, [term, module_name](Bytes& b) {
        b[term] = 'X';
        b[module_name] = 'Z';
      }));
  // The file ends right behind the last entry.
  out.push_back(
      damaged("directory_is_the_end", {kMsgFileError}, [term](Bytes& b) { b.resize(term); }));
}

void add_flipped_bytes(std::vector<Fault>& out) {
  // Pictures and the module above all; fonts, panel pieces and articles too.
  std::vector<std::string> members = kPicturesAndModule;
  for (const char* m : {"VX.CHR", "MENU.PIC", "VX.PIC", "TARTALOM.TXT", "GALLERY.TXT"}) {
    members.emplace_back(m);
  }
  const uint32_t counts[] = {1, 8, 64, 512};
  uint32_t seed = 1;
  for (const std::string& member : members) {
    const container::DirectoryEntry e = entry(member);
    const size_t variants = std::find(kPicturesAndModule.begin(), kPicturesAndModule.end(),
                                      member) != kPicturesAndModule.end()
                                ? 4
                                : 2;
    for (size_t v = 0; v < variants; ++v) {
      const uint32_t flips = counts[v * (4 / variants)];
      const uint32_t s = seed++;
      // Inside a member's data a flip changes what is shown or heard, never its end; but in
      // an article whose links the session follows, a flip in a link's name may name a
      // member that is not there, or one that is no picture.
      const bool article = member.ends_with(".TXT");
      const Endings endings =
          article ? Endings{kMsgGoodbye, kMsgFileError, kMsgUnknownLbm} : Endings{kMsgGoodbye};
      out.push_back(
          damaged(member + "_flip_" + std::to_string(flips) + "_seed_" + std::to_string(s), endings,
                  [e, flips, s](Bytes& b) {
                    std::mt19937 rng(s);
                    for (uint32_t i = 0; i < flips; ++i) {
                      const size_t at = e.offset + rng() % e.size;
                      b[at] = static_cast<uint8_t>(b[at] ^ (1u << (rng() % 8)));
                    }
                  }));
    }
  }
}

// Bytes flipped in the directory (names, sizes, offsets, the terminator) and in the first
// bytes of each picture (its FORM and BMHD chunks).
void add_flipped_headers(std::vector<Fault>& out) {
  const size_t dir_start = demo_directory().start;
  const size_t dir_end = demo_directory().terminator_at + 1;
  for (uint32_t s = 100; s < 108; ++s) {
    // A name may no longer be found; sizes and offsets may still lie inside the file.
    out.push_back(damaged("directory_flip_seed_" + std::to_string(s),
                          {kMsgGoodbye, kMsgFileError, kMsgOutOfSegment}, [=](Bytes& b) {
                            std::mt19937 rng(s);
                            for (int i = 0; i < 3; ++i) {
                              const size_t at = dir_start + rng() % (dir_end - dir_start);
                              b[at] = static_cast<uint8_t>(b[at] ^ (1u << (rng() % 8)));
                            }
                          }));
  }
  uint32_t seed = 200;
  for (const std::string& member : kPicturesAndModule) {
    const uint32_t offset = entry(member).offset;
    for (int v = 0; v < 2; ++v) {
      const uint32_t s = seed++;
      // A picture may lose its chunk tags or take another size; the module's header holds
      // nothing that ends the reader.
      const Endings endings = is_picture(member)
                                  ? Endings{kMsgGoodbye, kMsgFileError, kMsgUnknownLbm}
                                  : Endings{kMsgGoodbye};
      out.push_back(
          damaged(member + "_header_flip_seed_" + std::to_string(s), endings, [=](Bytes& b) {
            std::mt19937 rng(s);
            for (int i = 0; i < 2; ++i) {
              const size_t at = offset + rng() % 48;
              b[at] = static_cast<uint8_t>(b[at] ^ (1u << (rng() % 8)));
            }
          }));
    }
  }
}

void add_configuration_faults(std::vector<Fault>& out) {
  const auto writes_fail = [](vxtest::TestMachine& t) {
    t.machine.dos().files().faults().writes_fail = true;
  };
  const auto reads_fail = [](vxtest::TestMachine& t) {
    t.machine.dos().files().faults().reads_fail = true;
  };
  const auto directory = [](vxtest::TestMachine& t) {
    std::filesystem::create_directory(t.dir.path() / "Vx.Cfg");
  };
  // A configuration the reader cannot read or write back is taken as it comes; an
  // unreadable disk also fails the container's reads.
  const Endings goodbye = {kMsgGoodbye};
  out.push_back({"config_disk_full", {}, goodbye, {2, 1, 50}, writes_fail});
  out.push_back({"config_disk_unreadable", {}, {kMsgFileError}, {2, 1, 50}, reads_fail});
  out.push_back({"config_is_a_directory", {}, goodbye, {}, directory});
  out.push_back({"config_empty", {}, goodbye, Bytes{}, {}});
  out.push_back({"config_one_byte", {}, goodbye, {2}, {}});
  out.push_back({"config_two_bytes", {}, goodbye, {2, 1}, {}});
  out.push_back({"config_four_bytes", {}, goodbye, {2, 1, 50, 9}, {}});
  out.push_back({"config_out_of_range", {}, goodbye, {7, 9, 0}, {}});
  out.push_back({"config_music_at_speed_0", {}, goodbye, {1, 1, 0}, {}});
  out.push_back({"config_soundblaster_fastest", {}, goodbye, {0, 3, 255}, {}});
  out.push_back({"config_speaker_slowest", {}, goodbye, {0, 4, 1}, {}});
}

std::vector<Fault> all_faults() {
  std::vector<Fault> out;
  add_truncations(out);
  add_bad_entries(out);
  add_unterminated_directories(out);
  add_flipped_bytes(out);
  add_flipped_headers(out);
  add_configuration_faults(out);
  return out;
}

// The number of the reader's message that `text` is, or -1 when it is none of them.
int message_number(const std::string& text) {
  for (size_t m = 0; m < shell::kMessageTable.size(); ++m) {
    const std::string_view stored = shell::kMessageTable[m];
    if (text == stored.substr(0, stored.find('$'))) {
      return static_cast<int>(m);
    }
  }
  return -1;
}

class FaultTest : public testing::TestWithParam<Fault> {};

TEST_P(FaultTest, EndsWithItsOwnMessageAndLeavesTheConfigurationSound) {
  const Fault& fault = GetParam();
  vxtest::TestMachine t;
  vxtest::copy_demo_issue(t);
  Bytes container = demo();
  if (fault.damage) {
    fault.damage(container);
  }
  t.dir.write("Vx#4.exe", container);
  const bool config_file = !fault.set_up || !fault.config.empty();
  if (config_file) {
    t.dir.write("Vx.Cfg", fault.config);
  }
  if (fault.set_up) {
    fault.set_up(t);
  }
  t.host.set_frame_interval(64);

  shell::Reader reader(t.machine);
  vxtest::SessionScript script(t, reader);
  script.pull_audio_each_poll(32);
  script.close_picture()
      .follow(vxtest::Link::kPicture)
      .close_picture()
      .follow_to("GALLERY.TXT")
      .follow_all(vxtest::Link::kPicture)
      .click(0x81)
      .click(0x82)
      .follow(vxtest::Link::kProgram)
      .click(0x83)
      .click(0x84)
      .click(0x84);
  const int status = script.run();
  RecordProperty("message", t.host.text());

  EXPECT_EQ(status, 0);
  const int ended_with = message_number(t.host.text());
  EXPECT_NE(std::find(fault.endings.begin(), fault.endings.end(), ended_with), fault.endings.end())
      << "printed: \"" << t.host.text() << "\"";
  EXPECT_EQ(t.machine.vga().mode(), 0x03) << "every ending returns to text mode";
  // A fatal ending keeps what caused it, for the host's line on standard error.
  if (reader.ending() && reader.ending()->message != kMsgGoodbye) {
    EXPECT_FALSE(reader.ending()->cause.empty()) << "printed: \"" << t.host.text() << "\"";
    RecordProperty("cause", reader.ending()->cause);
  }
  if (!config_file) {
    EXPECT_TRUE(std::filesystem::is_directory(t.dir.path() / "Vx.Cfg"));
    return;
  }
  const Bytes after = t.dir.read("Vx.Cfg");
  if (after != fault.config) {
    ASSERT_GE(fault.config.size(), 3u) << "a file shorter than three bytes is left alone";
    ASSERT_EQ(after.size(), fault.config.size());
    EXPECT_LE(after[0], 2) << "a scheme the reader wrote";
    EXPECT_TRUE(std::equal(after.begin() + 1, after.end(), fault.config.begin() + 1))
        << "only the first byte is written";
  }
}

INSTANTIATE_TEST_SUITE_P(DemoIssue, FaultTest, testing::ValuesIn(all_faults()),
                         [](const auto& info) { return test_name(info.param.name); });

}  // namespace
