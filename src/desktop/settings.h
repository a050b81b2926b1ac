#pragma once
// The desktop reader's own settings as one plain value: what the window, the sound, the
// program links, the reading aids and the keys are to do, with the defaults a new settings
// file has. The schema (settings_schema.h) reads it from the settings file and the command
// line's --set, checks it and writes it back; the desktop model (desktop_reader.h) holds it
// and gives each part what it needs. Nothing here knows SDL.

#include <map>
#include <string>

#include "desktop/program_consent.h"
#include "desktop/speech.h"
#include "hosts/window_geometry.h"
#include "hosts/window_mapping.h"

namespace desktop {

struct Settings {
  // [window]
  hosts::WindowGeometry window;
  hosts::ScaleMode scale = hosts::ScaleMode::kSharp;
  bool screenshot_43 = false;
  bool goodbye = true;
  // [sound]
  int volume = 100;
  bool mute = false;
  bool mute_unfocused = false;
  int buffer = 0;
  // [issue]
  ProgramsSetting programs = ProgramsSetting::kAsk;
  bool resume = true;
  // [reading]
  SpeechMode speech = SpeechMode::kPage;
  SpeechLanguage speech_language = SpeechLanguage::kAuto;
  bool high_contrast = false;
  // [keys] as written: action -> key names (checked by KeyBindings).
  std::map<std::string, std::string> keys;

  bool operator==(const Settings&) const = default;
};

}  // namespace desktop
