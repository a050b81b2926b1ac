// Speech through the speech service's client library, against a fake service on a private
// socket (SPEECHD_ADDRESS) that speaks the service's text protocol and keeps what it was
// asked: each text with the language set when it came, and each order to stop.

#include "desktop/sdl/speech.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "os/leak_checked.h"
#include "support/fake_speech_service.h"
#include "support/test_machine.h"

namespace {

// SPEECHD_ADDRESS for the test's run only.
struct SpeechAddress {
  explicit SpeechAddress(const std::string& address) {
    ::setenv("SPEECHD_ADDRESS", address.c_str(), 1);
  }
  ~SpeechAddress() { ::unsetenv("SPEECHD_ADDRESS"); }
};

TEST(Speech, SaysTextInTheIssuesLanguageAndStopsBeforeTheNext) {
  vxtest::TempDir dir;
  const auto socket_path = dir.path() / "speechd.sock";
  vxtest::FakeSpeechService service(socket_path);
  ASSERT_TRUE(service.bound());
  SpeechAddress address("unix_socket:" + socket_path.string());
  {
    hosts::Speech speech("hu");
    ASSERT_TRUE(speech.say("Egy lemezújság születése\n.pont"));
    ASSERT_TRUE(speech.say("Képek és programok"));
    speech.stop();
    speech.stop();  // nothing more to silence
  }
  using Said = vxtest::FakeSpeechService::Said;
  EXPECT_EQ(service.said(), (std::vector<Said>{{"Egy lemezújság születése\n.pont", "hu"},
                                               {"Képek és programok", "hu"}}));
  EXPECT_EQ(service.events(),
            (std::vector<std::string>{"say[hu]:Egy lemezújság születése\n.pont", "stop",
                                      "say[hu]:Képek és programok", "stop"}));
}

TEST(Speech, NoServiceIsSaidOnceAndStaysOff) {
  vxtest::TempDir dir;
  SpeechAddress address("unix_socket:" + (dir.path() / "nobody.sock").string());
  hosts::Speech speech("hu");
  {
#ifdef VX_LEAK_CHECKED
    // The client library keeps its message of a failed connection for ever: not ours.
    __lsan::ScopedDisabler library_leak;
#endif
    EXPECT_FALSE(speech.say("Helló"));
  }
  EXPECT_TRUE(speech.unavailable());
  EXPECT_FALSE(speech.unavailable_reason().empty());
  EXPECT_FALSE(speech.say("Helló"));
}

TEST(Speech, ModeNames) {
  hosts::SpeechMode mode = hosts::SpeechMode::kOff;
  for (const auto m :
       {hosts::SpeechMode::kOff, hosts::SpeechMode::kPage, hosts::SpeechMode::kFollow}) {
    EXPECT_TRUE(hosts::parse_speech_mode(hosts::speech_mode_name(m), mode));
    EXPECT_EQ(mode, m);
  }
  EXPECT_FALSE(hosts::parse_speech_mode("loud", mode));
}

}  // namespace
