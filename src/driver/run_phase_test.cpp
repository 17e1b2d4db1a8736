// SPDX-License-Identifier: MIT
#include "driver/run_phase.h"

#include <gtest/gtest.h>

#include "failure.h"

namespace skymarks {
namespace {

// The one table of what a failure means where: the dialog's report, and the
// options' run's words.
TEST(RunPhase, EachPhaseHasItsReportAndItsWords) {
  // The rows cover all ten phases, some with several failures. Overflow and fileIo appear in more
  // than one phase on purpose: overflow is "a number out of range" in askOptions but a position
  // too large in convertLine, and only the latter names a line.
  const struct {
    RunPhase phase;
    // For keyboardEnded and screenIo the expected words contain the bare numbers 24 and 26, so
    // renumbering those failures breaks their rows.
    int failure;
    FailureReport report;
    // Depends on the phase alone: fileIo is told as a write for writeOutput and as a read for
    // closeCatalog.
    bool output;  // the message names the output, not the catalog
    bool line;    // and names the line
    const char* reason;
  } cases[] = {
      {RunPhase::askName, failure::keyboardEnded, FailureReport::none, false, false, "cannot be read: failure 24"},
      {RunPhase::openCatalog, failure::fileNotFound, FailureReport::openFailure, false, false,
       "no such file or folder"},
      {RunPhase::openCatalog, failure::fileAccess, FailureReport::openFailure, false, false,
       "cannot be read: no permission, or not an ordinary file"},
      {RunPhase::openCatalog, failure::badFileName, FailureReport::openFailure, false, false,
       "not a name a file can have (a NUL, or too long)"},
      {RunPhase::openOutput, failure::fileAccess, FailureReport::writeFailure, true, false,
       "cannot be written: no permission, not an ordinary file, the catalog itself, or another run writes it"},
      {RunPhase::askOptions, failure::overflow, FailureReport::writeFailure, false, false, "a number out of range"},
      {RunPhase::readLine, failure::lineTooLong, FailureReport::readFailure, false, true,
       "longer than 32,750 characters"},
      {RunPhase::readLine, failure::fileIo, FailureReport::readFailure, false, false, "the system could not read it"},
      {RunPhase::convertLine, failure::overflow, FailureReport::writeFailure, false, true,
       "a position too large for a 32-bit number"},
      {RunPhase::convertLine, failure::outOfMemory, FailureReport::writeFailure, false, false, "no memory left"},
      {RunPhase::writeOutput, failure::diskFull, FailureReport::writeFailure, true, false,
       "no space left: the file system took no more"},
      {RunPhase::writeOutput, failure::fileIo, FailureReport::writeFailure, true, false,
       "the system could not write it"},
      {RunPhase::closeCatalog, failure::fileIo, FailureReport::readFailure, false, false,
       "the system could not read it"},
      {RunPhase::closeOutput, failure::diskFull, FailureReport::writeFailure, true, false,
       "no space left: the file system took no more"},
      {RunPhase::complete, failure::screenIo, FailureReport::readFailure, false, false, "cannot be read: failure 26"},
  };
  for (const auto& c : cases) {
    // A scoped enum cannot be streamed, so its position is printed, counted from 0: a 4 in a
    // failure message means readLine.
    const int phase = static_cast<int>(c.phase);
    EXPECT_EQ(reportInForce(c.phase), c.report) << phase;
    EXPECT_EQ(concernsOutput(c.phase), c.output) << phase;
    EXPECT_EQ(concernsLine(c.phase, c.failure), c.line) << phase << " " << c.failure;
    // The whole sentence is compared, so a change of wording in failureReason has to be made here
    // too. As these are EXPECTs, one wrong row does not hide the rows after it.
    EXPECT_EQ(failureReason(c.phase, c.failure), c.reason) << phase << " " << c.failure;
  }
}

}  // namespace
}  // namespace skymarks
