// skymarks: adds constellation names to a catalog. No arguments; exit status 0.
#include <unistd.h>

#include "driver/break_request.h"
#include "driver/conversion_run.h"
#include "driver/piped_console.h"
#include "driver/terminal_console.h"

int main() {
  using namespace skymarks;
  installSignalHandling();
  const Screen screen = makeScreen(STDOUT_FILENO);
  const auto console = ::isatty(STDIN_FILENO) ? makeTerminalConsole(STDIN_FILENO, screen)
                                              : makePipedConsole(STDIN_FILENO, screen);
  conversionRun(*console);
  return 0;
}
