// SPDX-License-Identifier: MIT
// The conversion run: the program's whole control flow, from the banner to the
// completion message or the message of the first failure.
#pragma once

#include <optional>

#include "constellation/equinox.h"
#include "driver/console.h"
#include "driver/run_phase.h"
#include "platform/file_system.h"

namespace skymarks {

/// How a run ended.
enum class RunEnd {
  completed,       // the completion message
  reported,        // the message of `report`
  genericFailure,  // the line "Error N"
  keyboardBreak,   // silently, by a break
};

/// The ending of a run: how, the report whose message was printed (or that
/// was running when the run ended otherwise), and the number of the failure
/// that ended it (0 when none did).
struct RunEnding {
  RunEnd how = RunEnd::completed;
  FailureReport report = FailureReport::none;
  int failureNumber = 0;
  bool operator==(const RunEnding&) const = default;
};

/// Performs one conversion in the current directory of `files`, talking
/// through `console`, for a catalog whose positions are for `equinox`: any
/// other than B1875.0 is said right after the banner, and each position is
/// precessed to B1875.0 before it is looked up. A `givenCatalog` (a path
/// from the command line, used as given) stands as the first answer, and
/// NEW.VNX is written beside it. Every ending comes back here, told in the
/// result; the program's exit status is 0 after each.
RunEnding conversionRun(Console& console, FileSystem& files, const Equinox& equinox = boundaryEquinox(),
                        const std::optional<Text>& givenCatalog = std::nullopt);

/// The line the transcript shows, right after the banner, for a catalog of
/// `equinox` (other than B1875.0).
Text precessionNotice(const Equinox& equinox);

}  // namespace skymarks
