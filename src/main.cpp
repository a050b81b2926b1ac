// vellaxo: the reader. It reads no command line; it reads the issue in the current folder.

#include <cstdio>

#include "platform/machine.h"
#include "platform/sdl/sdl_host.h"
#include "shell/reader.h"

int main() {
  platform::SdlHost host;
  platform::Machine machine(host);
  shell::Reader reader(machine);
  try {
    reader.run();
  } catch (const platform::ProcessExit& exit) {
    return exit.status;
  }
}
