// skymarks: adds constellation names to a catalog. The arguments are
// --version, --help and --equinox; exit status 0, or 2 for a usage error.
#include <cstdio>

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  using namespace skymarks;
  if (const auto reply = commandLineReply(argc, argv)) {
    std::fwrite(reply->data(), 1, reply->size(), stdout);
    return 0;
  }
  const RunArguments arguments = runArguments(argc, argv);
  if (arguments.usageError) {
    std::fputs(arguments.usageError->c_str(), stderr);
    return 2;
  }
  try {
    const std::unique_ptr<System> system = makeSystem();
    Console console(*system->keyboard, *system->screen, system->echo, *system->clock);
    conversionRun(console, *system->files, arguments.equinox);
  } catch (...) {
    // Nothing is left to tell it to: the system could not be set up.
  }
  return 0;
}
