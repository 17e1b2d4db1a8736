// SPDX-License-Identifier: MIT
// The conversion as the web page asks for it: the page's choices, named as
// its address names them, read and checked by the model of the options, and
// converted by the options' run, whose message, counts and lines the page
// shows.
#pragma once

#include <optional>
#include <vector>

#include "driver/options_run.h"
#include "platform/file_system.h"
#include "text/text.h"

namespace skymarks {

/// The page's choices, as its form and its address give them; an empty
/// value is one not given (the default: blank fields; no text; B1875.0).
struct PageOptions {
  Text field;      // "1" to "5": the name field
  Text write;      // "abbreviation" or "name"
  Text overwrite;  // "all", "blank", "prefix" or "suffix"
  Text prefix;     // the text of "prefix" and "suffix", used exactly as given
  Text equinox;    // the equinox of the positions as --equinox takes it
};

/// The page's choices read into the model of the options: the options, or
/// the first problem (the address's name of the option, and the sentence).
struct PageChoice {
  RunOptions options;
  std::optional<OptionProblem> problem;
  Text value;  // the value refused, when a value was
};
PageChoice readPageOptions(const PageOptions& options);

struct PageOutcome {
  bool completed = false;                  // NEW.VNX is whole
  Text message;                            // the completion message, the run's failure line
                                           // (without its line end), or what is refused
  Text refusedOption;                      // the option refused; empty when none was
  OptionsRunEnding run;                    // how the run ended, the line at fault, its summary
  std::vector<ConstellationCount> counts;  // in the table's order; only those written
};

/// The message of a completed conversion, as the dialog ends it.
constexpr TextView completionMessage = "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. ";

/// Converts the file `fileName` (the page's file system opens the chosen
/// file whatever the name) into NEW.VNX with the page's choices; refuses
/// (completed false, nothing opened) choices the model refuses. `observer`
/// sees the run's lines.
PageOutcome convertForPage(TextView fileName, const PageOptions& options, FileSystem& files, RunObserver& observer);
PageOutcome convertForPage(TextView fileName, const PageOptions& options, FileSystem& files);

}  // namespace skymarks
