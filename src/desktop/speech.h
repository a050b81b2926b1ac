#pragma once
// Speech through the desktop's speech service (speech-dispatcher), by its client library
// loaded when speech is first wanted (dlopen), so that the reader starts and runs the
// same where the library or the service is absent: the first attempt that fails says so
// once on standard error, and speech stays off for the run. Voice, rate and output follow the
// service's own settings; each text goes with the language it is written in: by the
// `speech_language` setting, told from the text's own words (auto) or always the same. The calls
// wait for the service's answer only (it speaks on its own time); `stop` silences at once whatever
// this reader asked to be said and drops what was queued.

#include <string>
#include <string_view>

namespace desktop {

// The `speech` setting: off (never), page (the speech key speaks the page shown) or
// follow (also each page as it is turned, a picture's name when one is shown, a link when
// the keyboard's focus reaches it).
enum class SpeechMode { kOff, kPage, kFollow };
std::string_view speech_mode_name(SpeechMode mode);
bool parse_speech_mode(std::string_view name, SpeechMode& mode);

// The `speech_language` setting: auto (each text in the language its words tell, the
// issue's own when they tell none: text_language.h), hu or en (every text so).
enum class SpeechLanguage { kAuto, kHungarian, kEnglish };
std::string_view speech_language_name(SpeechLanguage language);
bool parse_speech_language(std::string_view name, SpeechLanguage& language);

class Speech {
 public:
  // `issue_language`: the language of the issue's texts (a BCP 47 tag).
  explicit Speech(std::string issue_language, SpeechLanguage choice = SpeechLanguage::kAuto)
      : issue_language_(std::move(issue_language)), choice_(choice) {}
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  // Says `utf8` in place of anything still being said. False when speech is unavailable
  // (`unavailable_reason` then says why, once it has been tried).
  bool say(std::string_view utf8);
  // Silences what was said, when anything was.
  void stop();
  bool unavailable() const { return failed_; }
  // The language `utf8` is spoken in (a BCP 47 tag).
  std::string voice_language(std::string_view utf8) const;
  const std::string& unavailable_reason() const { return reason_; }

 private:
  bool connect();
  void fail(std::string reason);

  std::string issue_language_;
  SpeechLanguage choice_;
  std::string language_set_;  // the service's language now; empty until one is set
  void* library_ = nullptr;
  void* connection_ = nullptr;
  bool failed_ = false;
  bool speaking_ = false;
  std::string reason_;
  // The library's entry points (its C interface).
  void* (*open_)(const char*, const char*, const char*, int, const void*, int, char**) = nullptr;
  void (*close_)(void*) = nullptr;
  int (*say_)(void*, int, const char*) = nullptr;
  int (*cancel_)(void*) = nullptr;
  int (*set_language_)(void*, const char*) = nullptr;
};

}  // namespace desktop
