// SPDX-License-Identifier: MIT
// The options' run: one conversion without the dialog, for scripts and the
// page. The catalog is a path used as given (or standard input), NEW.VNX is
// written beside it (or where the options say), the lines go out in large
// blocks, nothing is printed, and the ending is a status and at most one
// line that names the file and, where a line is at fault, its number.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "constellation/boundary_table.h"
#include "constellation/precession.h"
#include "driver/run_options.h"
#include "driver/run_phase.h"
#include "platform/file_system.h"
#include "text/text.h"

namespace skymarks {

/// The name that stands for a standard stream: CATALOG "-" is standard
/// input, --output=- standard output.
constexpr TextView standardStreamName = "-";

/// What an options' run is asked to do.
struct OptionsRunRequest {
  Text catalog;                // a path as given, or "-"
  std::optional<Text> output;  // a path as given, or "-"; none: NEW.VNX beside the
                               // catalog, or standard output for standard input
  RunOptions options;          // checked by checkOptions
};

/// What the run did, line by line, counted.
struct RunSummary {
  long long linesRead = 0;
  long long linesWritten = 0;
  long long fieldsKept = 0;                             // left as they were
  long long unreadable = 0;                             // written, though a position column holds no digit:
                                                        // such a text is looked up as 0
  std::array<long long, boundaryRowCount + 1> byRow{};  // fields written (looked up: the suffix
                                                        // rule's too), by claiming row; 0 and 1
                                                        // for none and for row 1's blanks
};

/// The fields written, all of them.
long long fieldsWritten(const RunSummary& summary);

/// The fields written blank: no constellation claims the position (row 1's
/// blanks at the pole and beyond, none off the sphere's ranges).
long long offTheSphere(const RunSummary& summary);

/// How many fields the run wrote with each constellation.
struct ConstellationCount {
  Text abbreviation;
  Text name;
  long long lines = 0;
};

/// The fields written by constellation, in the table's order, each
/// constellation once; only those with a field written.
std::vector<ConstellationCount> constellationCounts(const RunSummary& summary, const BoundaryTable& table);

/// One line as the run handled it, for a caller that draws the catalog.
struct LineOutcome {
  enum class What { written, kept, offTheSphere };
  long long number = 0;  // from 1
  What what = What::kept;
  TextView written;           // the line as written (its first 100 characters)
  int row = 0;                // the claiming row, for a field written
  bool positionRead = false;  // false: the position does not fit a 32-bit float
  SinglePosition position;    // as the lookup compares it (precessed to B1875.0)
};

/// What a run is told as it goes, and how it is stopped.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// Every few thousand lines, and once at the end of the lines: true asks the
  /// run to stop there (a signal came), the lines so far written.
  virtual bool checkpoint(const RunSummary&) { return false; }
  /// Each line, when wantsLines() says so.
  virtual bool wantsLines() const { return false; }
  virtual void line(const LineOutcome&) {}
};

/// How an options' run ended.
struct OptionsRunEnding {
  enum class How { completed, failed, stopped };
  How how = How::completed;
  RunPhase phase = RunPhase::openCatalog;  // where it failed
  int failureNumber = 0;
  long long lineNumber = 0;  // the line at fault, from 1; 0: none
  Text message;              // the one line for standard error, with its end
  RunSummary summary;
  bool endedByMark = false;    // the catalog ended at a Ctrl-Z
  bool lineFeedEnds = false;   // its lines ended in LF alone
  bool byteOrderMark = false;  // it began with a UTF-8 byte-order mark
};

/// Runs one conversion as `request` asks, on `files`.
OptionsRunEnding optionsRun(FileSystem& files, const OptionsRunRequest& request, RunObserver& observer);

/// The line for standard error: "skymarks: FILE: line N: REASON", or
/// without "line N: " when `lineNumber` is 0.
Text failureLine(TextView file, long long lineNumber, TextView reason);

/// The table --summary prints: the counts, how the lines ended, then the
/// fields written by constellation in the table's order.
Text summaryTable(const OptionsRunEnding& ending, const BoundaryTable& table);

/// The names messages give the catalog and the output: a path as given, or
/// "standard input" / "standard output" for "-".
Text catalogShownName(TextView catalog);
Text outputShownName(TextView output);

/// The output a request writes to: its own, or NEW.VNX beside the catalog,
/// or standard output when the catalog is standard input.
Text outputOf(const OptionsRunRequest& request, TextView folderSeparators);

}  // namespace skymarks
