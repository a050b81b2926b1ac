#include "desktop/speech.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "codepage/codepage.h"
#include "desktop/text_language.h"
#include "os/write_all.h"

namespace desktop {
namespace {

constexpr char kLibrary[] = "libspeechd.so.2";
// The client library's connection mode (one connection, answers read in the call) and the
// priority of text: a message of the kind a screen reader sends.
constexpr int kModeSingle = 0;
constexpr int kPriorityText = 3;
constexpr int kAutospawn = 1;

template <typename F>
bool load(void* library, const char* name, F& to) {
  to = reinterpret_cast<F>(::dlsym(library, name));
  return to != nullptr;
}

}  // namespace

std::string_view speech_mode_name(SpeechMode mode) {
  switch (mode) {
    case SpeechMode::kOff:
      return "off";
    case SpeechMode::kPage:
      return "page";
    case SpeechMode::kFollow:
      return "follow";
  }
  return "page";
}

bool parse_speech_mode(std::string_view name, SpeechMode& mode) {
  for (const SpeechMode m : {SpeechMode::kOff, SpeechMode::kPage, SpeechMode::kFollow}) {
    if (name == speech_mode_name(m)) {
      mode = m;
      return true;
    }
  }
  return false;
}

std::string_view speech_language_name(SpeechLanguage language) {
  switch (language) {
    case SpeechLanguage::kAuto:
      return "auto";
    case SpeechLanguage::kHungarian:
      return "hu";
    case SpeechLanguage::kEnglish:
      return "en";
  }
  return "auto";
}

bool parse_speech_language(std::string_view name, SpeechLanguage& language) {
  for (const SpeechLanguage l :
       {SpeechLanguage::kAuto, SpeechLanguage::kHungarian, SpeechLanguage::kEnglish}) {
    if (name == speech_language_name(l)) {
      language = l;
      return true;
    }
  }
  return false;
}

std::string Speech::voice_language(std::string_view utf8) const {
  if (choice_ != SpeechLanguage::kAuto) {
    return std::string(speech_language_name(choice_));
  }
  return std::string(text_language(utf8, issue_language_));
}

Speech::~Speech() {
  if (connection_ != nullptr) {
    close_(connection_);
  }
  if (library_ != nullptr) {
    ::dlclose(library_);
  }
}

void Speech::fail(std::string reason) {
  failed_ = true;
  reason_ = std::move(reason);
  os::write_all(STDERR_FILENO, "vellaxo: speech is unavailable: " + reason_ + "\n");
}

bool Speech::connect() {
  if (connection_ != nullptr || failed_) {
    return connection_ != nullptr;
  }
  library_ = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    fail(std::string(kLibrary) + " is not installed");
    return false;
  }
  if (!load(library_, "spd_open2", open_) || !load(library_, "spd_close", close_) ||
      !load(library_, "spd_say", say_) || !load(library_, "spd_cancel", cancel_) ||
      !load(library_, "spd_set_language", set_language_)) {
    fail(std::string(kLibrary) + " lacks a function the reader uses");
    return false;
  }
  // The service's own address (SPEECHD_ADDRESS, else its default socket), started by the
  // library when it is installed but not running.
  char* error = nullptr;
  connection_ = open_("vellaxo", "main", nullptr, kModeSingle, nullptr, kAutospawn, &error);
  if (connection_ == nullptr) {
    std::string reason = "no speech service answers";
    if (error != nullptr) {
      reason += " (" + codepage::without_controls(error) + ")";
    }
    std::free(error);  // the library's, made with malloc
    fail(reason);
    return false;
  }
  std::free(error);
  return true;
}

bool Speech::say(std::string_view utf8) {
  if (!connect()) {
    return false;
  }
  stop();
  // The voice follows the language of each text, set only when it changes.
  const std::string language = voice_language(utf8);
  if (language != language_set_ && set_language_(connection_, language.c_str()) == 0) {
    language_set_ = language;
  }
  const std::string text(utf8);
  if (say_(connection_, kPriorityText, text.c_str()) < 0) {
    return false;
  }
  speaking_ = true;
  return true;
}

void Speech::stop() {
  if (connection_ != nullptr && speaking_) {
    cancel_(connection_);
  }
  speaking_ = false;
}

}  // namespace desktop
