// SPDX-License-Identifier: MIT
// The program from its arguments to its exit status, on a system: the reply
// to --help or --version, a usage error, the dialog, or the options' run.
#pragma once

#include <vector>

#include "platform/system.h"
#include "text/text.h"

namespace skymarks {

/// Runs the program for `arguments` (its name left out) on `system` and gives
/// the exit status: 0 done (and after every ending of the dialog); 1 a
/// failure (a reply or an options' run); 2 a usage error.
int runProgram(const std::vector<Text>& arguments, System& system);

/// The exit status of an options' run stopped by a signal that could not end
/// the process itself: 128 + the signal's number, as a shell reports it.
constexpr int signalStatusBase = 128;

}  // namespace skymarks
