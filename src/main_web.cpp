// vellaxo in the browser: the same reader over the web host. The page has put the issue
// into /issue before this runs; when the reader ends, the page keeps its text screen. An
// address that names an article opens it after the intro, as its link would.

#include "platform/machine.h"
#include "platform/web/web_host.h"
#include "shell/reader.h"

int main() {
  platform::WebHost host;
  platform::MachineConfig config;
  config.current_directory = "/issue";
  int status = 0;
  {
    platform::Machine machine(host, config);
    shell::Reader reader(machine);
    try {
      reader.start_up();
      if (const auto article = host.start_article()) {
        reader.open_article(article->name, article->title, article->column_width);
      }
      reader.main_loop();
    } catch (const platform::ProcessExit& exit) {
      status = exit.status;
    }
  }
  host.ended(status);
  return status;
}
