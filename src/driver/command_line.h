// SPDX-License-Identifier: MIT
// The command line: --help and --version; --equinox for the dialog; the
// dialog's answers as options (--field, --write, --overwrite, --prefix), with
// --output and --summary, for a run without the dialog; and the catalog. An
// argument it does not understand is a usage error, never ignored.
#pragma once

#include <optional>
#include <vector>

#include "driver/options_run.h"
#include "driver/run_options.h"
#include "platform/screen.h"
#include "text/text.h"

namespace skymarks {

/// "skymarks " and the project's version, with a line end.
Text versionReply();

/// The usage --help prints: the synopsis, the options, the exit statuses,
/// where the manual is (`manual`: how to open it on this system).
Text helpReply(TextView manual = "man skymarks (the page skymarks.1 in share/man/man1)");

/// What the command line asks for.
enum class ProgramAction {
  dialog,      // the dialog, its first answer given when `catalog` is
  optionsRun,  // a run without the dialog: `request`
  help,
  version,
  usageError,  // `usageError`
};

struct CommandLine {
  ProgramAction action = ProgramAction::dialog;
  std::optional<Text> catalog;  // the dialog's catalog, when one was given
  OptionsRunRequest request;    // the options' run's; the equinox in its options is the dialog's too
  bool summary = false;         // --summary
  Text usageError;              // one line with its end, for the standard error
};

/// Reads `arguments` (the program's name left out), byte strings as the
/// system gives them:
/// - --help (or -h) and --version count wherever they stand, the first of them;
/// - --NAME=VALUE or --NAME VALUE for field, write, overwrite, prefix,
///   equinox and output: every value is checked, and the last one counts;
/// - --summary; "--" ends the options; "-" is standard input;
/// - any other argument that begins with "-", or with a dash that is not the
///   ASCII one (copied from a web page), is a usage error, as are a value
///   out of range, an empty argument and a second catalog;
/// - without --field, --write, --overwrite, --prefix, --output and --summary
///   the dialog runs, with the catalog as its first answer when one is given;
///   with any of them, the options' run, which needs a catalog, --field and
///   --write, and options that checkOptions passes.
CommandLine parseCommandLine(const std::vector<Text>& arguments);

/// The arguments of main, without the program's name.
std::vector<Text> argumentsOf(int argc, const char* const* argv);

/// The line on `errors` when a reply cannot be written.
constexpr const char* replyWriteError = "skymarks: write error on the standard output\n";

/// Writes `reply` to `output`, the exit status: 0 when it was written; 1 when
/// not, after replyWriteError on `errors` (if there is one to write to).
int writeReply(Screen& output, Screen* errors, TextView reply);

}  // namespace skymarks
