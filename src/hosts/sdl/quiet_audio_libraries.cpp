#include "hosts/sdl/quiet_audio_libraries.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace hosts {
namespace {

// ALSA's error handler type: file, line, function, error number, then a printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

bool debugging() {
  const char* debug = std::getenv("VX_DEBUG");
  return debug != nullptr && debug[0] != '\0' && std::strcmp(debug, "0") != 0;
}

}  // namespace

void quiet_audio_libraries() {
  if (debugging()) {
    return;
  }
  // The handle stays open for the rest of the run: SDL's dlopen of the same name then gets
  // this copy, with its handler set.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) {
    return;
  }
  if (auto set_handler =
          reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set_handler(&say_nothing);
  }
}

}  // namespace hosts
