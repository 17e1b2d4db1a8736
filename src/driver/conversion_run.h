// The conversion run: the program's whole control flow, from the banner to the
// completion message or the message of the first failure.
#pragma once

#include "constellation/equinox.h"
#include "driver/console.h"
#include "platform/file_system.h"

namespace skymarks {

/// The failure report in force: what a failure prints and how the run ends.
enum class FailureReport { none, openFailure, writeFailure, readFailure };

/// Performs one conversion in the current directory of `files`, talking
/// through `console`, for a catalog whose positions are for `equinox`: any
/// other than B1875.0 is said right after the banner, and each position is
/// precessed to B1875.0 before it is looked up. Every ending comes back here;
/// the program's exit status is 0.
void conversionRun(Console& console, FileSystem& files, const Equinox& equinox = boundaryEquinox());

/// The line the transcript shows, right after the banner, for a catalog of
/// `equinox` (other than B1875.0).
Text precessionNotice(const Equinox& equinox);

}  // namespace skymarks
