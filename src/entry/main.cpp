// SPDX-License-Identifier: MIT
// skymarks: adds constellation names to a catalog. The program itself is
// runProgram (driver/program.h), on this process's system.
#include "driver/command_line.h"
#include "driver/program.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  using namespace skymarks;
  const std::vector<Text> arguments = programArguments(argc, argv);
  // A system that cannot be set up (no memory left) leaves nothing to tell
  // it to: that failure goes to the last resort (platform/system.h).
  const std::unique_ptr<System> system = makeSystem();
  return runProgram(arguments, *system);
}
