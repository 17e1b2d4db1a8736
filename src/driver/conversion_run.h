// The conversion run: the program's whole control flow, from the banner to the
// completion message or the message of the first failure.
#pragma once

#include "driver/console.h"
#include "platform/file_system.h"

namespace skymarks {

/// The failure report in force: what a failure prints and how the run ends.
enum class FailureReport { none, openFailure, writeFailure, readFailure };

/// Performs one conversion in the current directory of `files`, talking
/// through `console`. Every ending comes back here; the program's exit status
/// is 0.
void conversionRun(Console& console, FileSystem& files);

}  // namespace skymarks
