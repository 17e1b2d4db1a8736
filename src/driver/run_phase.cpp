// SPDX-License-Identifier: MIT
#include "driver/run_phase.h"

#include <string>

#include "failure.h"

namespace skymarks {

// Gives a failure its meaning from two facts, the phase the run was in and the failure's number.
// The dialog's report depends on the phase alone, while the words of the options' run need both,
// since one number can mean different things in different phases. The functions keep no state, so
// the caller must have its phase up to date before each step that can fail.
FailureReport reportInForce(RunPhase phase) {
  switch (phase) {
    case RunPhase::askName:
      return FailureReport::none;
    case RunPhase::openCatalog:
      return FailureReport::openFailure;
    case RunPhase::openOutput:
    case RunPhase::askOptions:
    case RunPhase::convertLine:
    case RunPhase::writeOutput:
    case RunPhase::closeOutput:
      return FailureReport::writeFailure;
    case RunPhase::readLine:
    case RunPhase::closeCatalog:
    case RunPhase::complete:
      break;
  }
  return FailureReport::readFailure;
}

bool concernsOutput(RunPhase phase) {
  return phase == RunPhase::openOutput || phase == RunPhase::writeOutput || phase == RunPhase::closeOutput;
}

// The pairing matters: an overflow while the options are asked is not about a line, but the same
// number while a line is converted is.
bool concernsLine(RunPhase phase, int number) {
  return (phase == RunPhase::readLine && number == failure::lineTooLong) ||
         (phase == RunPhase::convertLine && number == failure::overflow);
}

Text failureReason(RunPhase phase, int number) {
  const bool output = concernsOutput(phase);
  switch (number) {
    case failure::lineTooLong:
      return "longer than 32,750 characters";
    case failure::overflow:
      return phase == RunPhase::convertLine ? "a position too large for a 32-bit number" : "a number out of range";
    case failure::fileNotFound:
      return "no such file or folder";
    case failure::badFileName:
      return "not a name a file can have (a NUL, or too long)";
    case failure::fileAccess:
      // Access is explained only for the two opening phases; in another phase the number falls
      // through to the general sentence at the end.
      if (phase == RunPhase::openCatalog) return "cannot be read: no permission, or not an ordinary file";
      if (phase == RunPhase::openOutput)
        return "cannot be written: no permission, not an ordinary file, the catalog itself, or another run "
               "writes it";
      break;
    case failure::diskFull:
      return "no space left: the file system took no more";
    case failure::fileIo:
      return output ? "the system could not write it" : "the system could not read it";
    case failure::outOfMemory:
      return "no memory left";
    case failure::readPastEnd:
    case failure::fileNotOpen:
      return "failure " + std::to_string(number) + " of the program itself";
    default:
      break;
  }
  // Numbers without words of their own end here, as with failure 24 while the name is asked:
  // "cannot be read: failure 24".
  return (output ? "cannot be written: failure " : "cannot be read: failure ") + std::to_string(number);
}

}  // namespace skymarks
