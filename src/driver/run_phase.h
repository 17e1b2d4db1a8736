// SPDX-License-Identifier: MIT
// Where a conversion stands, and what a failure there means: the one table
// from a phase (and a failure's number) to the dialog's report and to the
// options' run's words. Every other piece only raises its numbered failure.
#pragma once

#include "text/text.h"

namespace skymarks {

/// The phases of a run, in their order. The dialog's run goes through all of
/// them; the options' run starts at openCatalog and asks nothing.
enum class RunPhase {
  askName,      // the banner and the catalog's name
  openCatalog,  // the catalog opened, the boundary table loaded
  openOutput,   // NEW.VNX (or the output named) opened and emptied
  askOptions,   // the option dialog, up to "Working......"
  readLine,     // the end test and a line read
  convertLine,  // the line's field written (its position converted)
  writeOutput,  // the line written
  closeCatalog,
  closeOutput,
  complete,  // the completion message and its tone
};

/// The dialog's failure report: what a failure prints and how the run ends.
enum class FailureReport { none, openFailure, writeFailure, readFailure };

/// The report in force in `phase`: none while the name is asked; the open
/// failure's while the catalog is opened; the write failure's from NEW.VNX's
/// opening through the dialog, and while a line is converted and written
/// (a position that cannot be converted cannot be written either); the read
/// failure's while a line is read and while the catalog is closed; and the
/// read failure's again for the completion, as the run has always told it: a
/// completion message that cannot be printed is told as "ERROR READING".
FailureReport reportInForce(RunPhase phase);

/// What went wrong, as the options' run says it after the file's name: for
/// failure `failureNumber` in `phase`, without a line number.
Text failureReason(RunPhase phase, int failureNumber);

/// True when a failure in `phase` concerns the output, not the catalog.
bool concernsOutput(RunPhase phase);

/// True when failure `failureNumber` in `phase` is a line's: the options'
/// run then names the line.
bool concernsLine(RunPhase phase, int failureNumber);

}  // namespace skymarks
