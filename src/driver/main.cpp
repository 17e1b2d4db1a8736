// skymarks: adds constellation names to a catalog. Only --version and --help
// are arguments; exit status 0.
#include <unistd.h>

#include <cstdio>

#include "driver/break_request.h"
#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/piped_console.h"
#include "driver/terminal_console.h"

int main(int argc, char** argv) {
  using namespace skymarks;
  installSignalHandling();
  if (const auto reply = commandLineReply(argc, argv)) {
    std::fwrite(reply->data(), 1, reply->size(), stdout);
    return 0;
  }
  const Screen screen = makeScreen(STDOUT_FILENO);
  const auto console = ::isatty(STDIN_FILENO) ? makeTerminalConsole(STDIN_FILENO, screen)
                                              : makePipedConsole(STDIN_FILENO, screen);
  conversionRun(*console);
  return 0;
}
