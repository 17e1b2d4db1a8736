// SPDX-License-Identifier: MIT
// skymarks: adds constellation names to a catalog. The arguments are
// --version, --help and --equinox; exit status 0, but 1 when the reply to
// --version or --help cannot be written and 2 for a usage error.
#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "failure.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  using namespace skymarks;
  const std::optional<Text> reply = commandLineReply(argc, argv);
  std::unique_ptr<System> system;
  try {
    system = makeSystem();
  } catch (...) {
    return reply ? 1 : 0;  // nothing is left to tell it to: the system could not be set up
  }
  if (reply) return writeReply(*system->screen, system->errors, *reply);
  const RunArguments arguments = runArguments(argc, argv);
  if (arguments.usageError) {
    try {
      if (system->errors != nullptr) system->errors->write(*arguments.usageError);
    } catch (const Failure&) {
    }
    return 2;
  }
  try {
    Console console(*system->keyboard, *system->screen, system->echo, *system->clock);
    conversionRun(console, *system->files, arguments.equinox);
  } catch (...) {
    // Nothing is left to tell it to.
  }
  return 0;
}
