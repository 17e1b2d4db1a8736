// SPDX-License-Identifier: MIT
// The conversion as the web page asks for it: the page's choices handed to
// the option dialog as the answers a person would type, so that the dialog's
// rules decide them as they decide typed ones, and the run's last message
// kept for the page to show.
#pragma once

#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "text/text.h"

namespace skymarks {

/// The page's choices, named as its form and its URL query name them.
struct PageOptions {
  Text field;      // "1" to "5": the name field
  Text write;      // "abbreviation" or "name"
  Text overwrite;  // "all", "blank", "prefix" (blank fields and fields beginning
                   // with the text) or "suffix" (the abbreviation at the end of
                   // fields beginning with the text)
  Text prefix;     // the text of "prefix" and "suffix", used exactly as given
  Text equinox;    // the equinox of the positions as --equinox takes it;
                   // empty: B1875.0, the boundaries' own
  // A choice the dialog gains is one more field here, handed on in
  // pageAnswers; one of the command line, handed to the run as equinox is.
};

/// The catalog name the dialog is given for a chosen file: its name without
/// a final ".VNX" in any letter case, when the dialog can take that name back
/// exactly and the file-name rules would open it; "CATALOG" otherwise. The
/// page's file system opens the chosen file whatever the name.
Text pageCatalogName(TextView fileName);

/// The lines typed for the whole dialog, each ended by LF; nothing when the
/// choices are not ones the dialog offers (a field outside 1 to 5, the
/// abbreviation at the end with full names) or a text cannot be typed so that
/// the piped answers give it back exactly (an LF or a Ctrl-Z in it, a double
/// quote together with leading blanks or a comma, more than the 255
/// characters of an answer).
std::optional<Text> pageAnswers(TextView catalogName, const PageOptions& options);

/// How many lines of NEW.VNX hold each constellation in the field written,
/// as the rules write it: the name, the abbreviation and blanks, or (for
/// "suffix") the abbreviation in the field's last three columns.
struct ConstellationCount {
  Text abbreviation;
  Text name;
  long long lines = 0;
};

struct PageOutcome {
  bool completed = false;   // the run printed its completion message
  Text message;             // the run's last line, or why it could not start
  Text transcript;          // everything the run printed
  std::vector<ConstellationCount> counts;  // in the table's order; only those held
};

/// Runs one conversion on `files` with the answers for `options`, the screen
/// kept, the positions precessed from the equinox given. Refuses (completed
/// false, message of its own, nothing opened) what pageAnswers refuses and an
/// equinox that --equinox would not take.
PageOutcome convertForPage(TextView catalogName, const PageOptions& options, FileSystem& files, Clock& clock);

/// The messages convertForPage gives for choices it refuses.
constexpr TextView refusedOptionsMessage = "THESE OPTIONS CANNOT BE GIVEN TO THE DIALOG";
constexpr TextView refusedEquinoxMessage =
    "THE EQUINOX MUST BE J2000, B1950, B1875, Jyyyy.y, Byyyy.y OR A YEAR FROM 1000 TO 3000";

}  // namespace skymarks
