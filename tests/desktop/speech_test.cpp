// Speech through the speech service's client library, against a fake service on a private
// socket (SPEECHD_ADDRESS) that speaks the service's text protocol and keeps what it was
// asked: each text with the language set when it came, and each order to stop.

#include "desktop/speech.h"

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

// A fake service on a private socket, which SPEECHD_ADDRESS names.
struct FakeService {
  vxtest::TempDir dir;
  vxtest::FakeSpeechService service{dir.path() / "speechd.sock"};
  SpeechAddress address{"unix_socket:" + (dir.path() / "speechd.sock").string()};
};

TEST(Speech, SaysTextInTheIssuesLanguageAndStopsBeforeTheNext) {
  FakeService fake;
  vxtest::FakeSpeechService& service = fake.service;
  ASSERT_TRUE(service.bound());
  {
    desktop::Speech speech("hu");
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
  desktop::Speech speech("hu");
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
  desktop::SpeechMode mode = desktop::SpeechMode::kOff;
  for (const auto m :
       {desktop::SpeechMode::kOff, desktop::SpeechMode::kPage, desktop::SpeechMode::kFollow}) {
    EXPECT_TRUE(desktop::parse_speech_mode(desktop::speech_mode_name(m), mode));
    EXPECT_EQ(mode, m);
  }
  EXPECT_FALSE(desktop::parse_speech_mode("loud", mode));
}

TEST(Speech, SpeaksEachTextInTheLanguageOfItsWordsOrTheOneSet) {
  FakeService fake;
  vxtest::FakeSpeechService& service = fake.service;
  ASSERT_TRUE(service.bound());
  {
    desktop::Speech speech("hu");  // speech_language = auto
    ASSERT_TRUE(speech.say("Egy lemezújság születése"));
    ASSERT_TRUE(speech.say("The picture gallery: every line below is a picture link."));
    ASSERT_TRUE(speech.say("PIC0D.LBM"));  // nothing tells: the issue's language
  }
  {
    desktop::Speech speech("hu", desktop::SpeechLanguage::kEnglish);
    ASSERT_TRUE(speech.say("Egy lemezújság születése"));
  }
  using Said = vxtest::FakeSpeechService::Said;
  EXPECT_EQ(service.said(),
            (std::vector<Said>{{"Egy lemezújság születése", "hu"},
                               {"The picture gallery: every line below is a picture link.", "en"},
                               {"PIC0D.LBM", "hu"},
                               {"Egy lemezújság születése", "en"}}));
}

TEST(Speech, LanguageNames) {
  desktop::SpeechLanguage language = desktop::SpeechLanguage::kAuto;
  for (const auto l : {desktop::SpeechLanguage::kAuto, desktop::SpeechLanguage::kHungarian,
                       desktop::SpeechLanguage::kEnglish}) {
    EXPECT_TRUE(desktop::parse_speech_language(desktop::speech_language_name(l), language));
    EXPECT_EQ(language, l);
  }
  EXPECT_FALSE(desktop::parse_speech_language("de", language));
}

}  // namespace
