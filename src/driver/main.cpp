// SPDX-License-Identifier: MIT
// skymarks: adds constellation names to a catalog. The program itself is
// runProgram (driver/program.h), on this process's system.
#include "driver/command_line.h"
#include "driver/program.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  using namespace skymarks;
  const std::vector<Text> arguments = argumentsOf(argc, argv);
  std::unique_ptr<System> system;
  try {
    system = makeSystem();
  } catch (...) {
    return 1;  // nothing is left to tell it to: the system could not be set up
  }
  return runProgram(arguments, *system);
}
