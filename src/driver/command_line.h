// SPDX-License-Identifier: MIT
// The command line: the program takes its answers from the dialog, so the only
// arguments it acts on are --version and --help, given first, and --equinox,
// which says for which equinox the catalog's positions are given. Every other
// argument is ignored, and a run with it is a run without arguments.
#pragma once

#include <optional>

#include "platform/screen.h"
#include "constellation/equinox.h"
#include "text/text.h"

namespace skymarks {

/// "skymarks " and the project's version, with a line end.
Text versionReply();

/// The short usage --help prints: what the program does, that the dialog asks
/// for everything, the option --equinox, where the manual is.
Text helpReply();

/// The text to print instead of running the dialog: versionReply when the
/// first argument is exactly --version, helpReply when it is exactly --help,
/// nothing otherwise (no argument, or any other first argument).
std::optional<Text> commandLineReply(int argc, const char* const* argv);

/// The line on `errors` when a reply cannot be written.
constexpr const char* replyWriteError = "skymarks: write error on the standard output\n";

/// Writes `reply` to `output`, the exit status: 0 when it was written; 1 when
/// not, after replyWriteError on `errors` (if there is one to write to).
int writeReply(Screen& output, Screen* errors, TextView reply);
/// What the command line asks of a run: the equinox of the catalog's
/// positions (B1875.0 unless --equinox names another), or, instead of a run,
/// a usage error: one line, with its line end, for the standard error.
struct RunArguments {
  Equinox equinox;
  std::optional<Text> usageError;
};

/// The run's arguments: every "--equinox=EQ" and "--equinox EQ" (EQ as
/// parseEquinox takes it) anywhere on the command line, the last one
/// counting. A value parseEquinox does not take, or none, is a usage error.
RunArguments runArguments(int argc, const char* const* argv);

}  // namespace skymarks
