// SPDX-License-Identifier: MIT
#include "driver/options_run.h"

#include <string>
#include <vector>

#include "catalog/catalog_file.h"
#include "catalog/file_name.h"
#include "catalog/name_field.h"
#include "constellation/lookup.h"
#include "failure.h"

namespace skymarks {

namespace {

// How often, in lines, the observer is asked whether to stop: a few
// milliseconds of work.
constexpr long long checkpointLines = 16384;

// An empty text gives false, so a column cut from a line too short to hold it counts as having no
// digit.
bool holdsDigit(TextView text) {
  for (const char c : text)
    if (c >= '0' && c <= '9') return true;
  return false;
}

// True when a position column of `line` holds no digit: it is read as 0.
bool positionUnreadable(TextView line) {
  // One digit anywhere in a column is enough, so "1x" is not counted as unreadable, whatever
  // number it is read as.
  return !holdsDigit(sliceText(line, rightAscensionColumn, rightAscensionWidth)) ||
         !holdsDigit(sliceText(line, declinationColumn, declinationWidth));
}

// The whole name has to match: a file that is really called "-" can still be reached as "./-".
bool isStandardStream(TextView name) { return name == standardStreamName; }

}  // namespace

// Rows 0 and 1 are included, so blanked fields count as written. In a completed run this sum and
// fieldsKept add up to linesRead.
long long fieldsWritten(const RunSummary& summary) {
  long long all = 0;
  for (const long long lines : summary.byRow) all += lines;
  return all;
}

long long offTheSphere(const RunSummary& summary) { return summary.byRow[0] + summary.byRow[1]; }

// Several rows may belong to one constellation, so rows with the same abbreviation are merged into
// the entry of the first: 3 lines on one row and 4 on a later one give a single entry of 7. Rows 0
// and 1 name no constellation and are passed over.
std::vector<ConstellationCount> constellationCounts(const RunSummary& summary, const BoundaryTable& table) {
  std::vector<ConstellationCount> all;
  for (int index = 2; index <= boundaryRowCount; ++index) {
    const Constellation named = rowConstellation(table, index);
    const long long lines = summary.byRow[static_cast<size_t>(index)];
    bool counted = false;
    for (ConstellationCount& count : all) {
      if (count.abbreviation == named.abbreviation) {
        count.lines += lines;
        counted = true;
      }
    }
    if (!counted) all.push_back({Text(named.abbreviation), Text(named.name), lines});
  }
  // Empty entries are dropped only now. Dropped earlier, a constellation whose first row had no
  // lines would move to the place of a later row.
  std::vector<ConstellationCount> held;
  for (ConstellationCount& count : all)
    if (count.lines > 0) held.push_back(std::move(count));
  return held;
}

Text catalogShownName(TextView catalog) { return isStandardStream(catalog) ? Text("standard input") : Text(catalog); }

Text outputShownName(TextView output) { return isStandardStream(output) ? Text("standard output") : Text(output); }

Text outputOf(const OptionsRunRequest& request, TextView folderSeparators) {
  // An output given outright wins, even for standard input; only without one does the catalog's
  // name decide.
  if (request.output) return *request.output;
  if (isStandardStream(request.catalog)) return Text(standardStreamName);
  return fileBeside(request.catalog, folderSeparators, outputCatalogName);
}

Text failureLine(TextView file, long long lineNumber, TextView reason) {
  Text line = "skymarks: " + Text(file) + ": ";
  if (lineNumber > 0) line += "line " + std::to_string(lineNumber) + ": ";
  return line + Text(reason) + "\n";
}

OptionsRunEnding optionsRun(FileSystem& files, const OptionsRunRequest& request, RunObserver& observer) {
  OptionsRunEnding ending;
  RunSummary& summary = ending.summary;
  SourceCatalog source;
  OutputCatalog output;
  // Set ahead of each step, so that the handler below can tell which step threw and choose the
  // file, line and reason to report.
  RunPhase phase = RunPhase::openCatalog;
  const Text outputName = outputOf(request, files.folderSeparators());
  const bool drawing = observer.wantsLines();
  try {
    BoundaryTable table;
    if (isStandardStream(request.catalog)) {
      openStandardSourceCatalog(files, source);
    } else {
      openSourceCatalogAt(files, source, request.catalog);
    }
    loadBoundaryTable(table);

    phase = RunPhase::openOutput;
    if (isStandardStream(outputName)) {
      openStandardOutputCatalog(files, output, source);
    } else {
      openOutputCatalog(files, output, source, outputName);
    }
    // From here on lines go out in blocks, so linesWritten counts lines handed over, and a failed
    // write may show only at a later line or at the close.
    gatherLines(output);
    const ConversionOptions conversion = conversionOptions(request.options);
    const ConstellationLookup lookup = makeConstellationLookup(table, request.options.equinox);

    for (;;) {
      // Set again on each turn, as the steps below move it on; a failure in sourceAtEnd thus
      // counts as one of reading the next line.
      phase = RunPhase::readLine;
      if (sourceAtEnd(source)) break;
      const LineInBlock line = readCatalogLine(source);
      ++summary.linesRead;

      phase = RunPhase::convertLine;
      // No value means the field was kept. A value with row 0 or 1 still means a written field,
      // one filled with blanks.
      const std::optional<Constellation> written = writeNameField(line, conversion, lookup);
      const TextView text(line.data(), line.size());
      if (written) {
        ++summary.byRow[static_cast<size_t>(written->row)];
        if (positionUnreadable(text)) ++summary.unreadable;
      } else {
        ++summary.fieldsKept;
      }

      phase = RunPhase::writeOutput;
      writeCatalogLine(output, text);
      ++summary.linesWritten;
      if (drawing) {
        LineOutcome outcome;
        outcome.number = summary.linesRead;
        // A view, not a copy: an observer that needs the text after line() returns has to copy it.
        outcome.written = text.substr(0, static_cast<size_t>(outputLineLength));
        if (written) {
          // Row 1 claims the pole and beyond it with blanks; none claims a
          // right ascension outside 0 to 24 or a declination below -90.
          outcome.what = written->row <= 1 ? LineOutcome::What::offTheSphere : LineOutcome::What::written;
          outcome.row = written->row;
          // As looked up, from the line as read: the field written may
          // reach into the position's columns (field 5 ends in column 60).
          outcome.position = written->position;
          outcome.positionRead = true;
        } else {
          // A kept field may come without a lookup, so the position is looked up here for the
          // observer alone. A Failure only leaves positionRead false; it must not end a run that
          // has no use for this position.
          try {
            outcome.position = lookupPosition(lookup, text);
            outcome.positionRead = true;
          } catch (const Failure&) {
          }
        }
        observer.line(outcome);
      }
      if (summary.linesRead % checkpointLines == 0 && observer.checkpoint(summary)) {
        ending.how = OptionsRunEnding::How::stopped;
        break;
      }
    }
    if (ending.how != OptionsRunEnding::How::stopped) {
      // A Ctrl-Z stands unread where the lines ended before the file did.
      ending.endedByMark = endsAtMark(source);
      // Catches a stop that came after the last regular checkpoint. A catalog of 500 lines is
      // asked only here.
      if (observer.checkpoint(summary)) ending.how = OptionsRunEnding::How::stopped;
    }

    ending.lineFeedEnds = linesEndInLineFeed(source);
    ending.byteOrderMark = beginsWithByteOrderMark(source);

    // The output is the one that matters: a failure to close it (a write the
    // system deferred) is the run's failure.
    phase = RunPhase::closeOutput;
    closeCatalog(output);
    phase = RunPhase::closeCatalog;
    closeCatalog(source);
    // A stopped run leaves this way too, with both files closed and an empty message.
    return ending;
  } catch (...) {
    ending.failureNumber = failureNumberOf(std::current_exception());
  }
  // The lines converted before the failing one are written as the output is
  // closed, as far as it still takes them (a block whose write failed is not
  // handed over again).
  closeCatalogsQuietly(source, output);
  // Replaces stopped as well: if closing fails after a stop was asked for, the run counts as
  // failed.
  ending.how = OptionsRunEnding::How::failed;
  ending.phase = phase;
  if (concernsLine(phase, ending.failureNumber)) {
    ending.lineNumber = summary.linesRead + (phase == RunPhase::readLine ? 1 : 0);
  }
  const Text file = concernsOutput(phase) ? outputShownName(outputName) : catalogShownName(request.catalog);
  ending.message = failureLine(file, ending.lineNumber, failureReason(phase, ending.failureNumber));
  return ending;
}

Text summaryTable(const OptionsRunEnding& ending, const BoundaryTable& table) {
  const RunSummary& summary = ending.summary;
  const auto row = [](TextView label, long long count) {
    Text text = "  " + Text(label);
    const Text number = std::to_string(count);
    constexpr size_t width = 52;
    // Pads so that the counts end in column 52: "  lines read" is 12 characters and "120" is 3,
    // which leaves 37 blanks. The comparison comes first because the unsigned subtraction would
    // wrap for a long label, which gets one blank instead.
    text.append(text.size() + number.size() < width ? width - text.size() - number.size() : 1, ' ');
    return text + number + "\n";
  };
  Text table_ = "skymarks: summary\n";
  table_ += row("lines read", summary.linesRead);
  table_ += row("lines written", summary.linesWritten);
  table_ += row("fields written", fieldsWritten(summary));
  table_ += row("fields kept", summary.fieldsKept);
  table_ += row("without a constellation (off the sphere)", offTheSphere(summary));
  table_ += row("position unreadable (looked up as 0)", summary.unreadable);
  if (ending.lineFeedEnds) table_ += "  the lines ended in LF alone\n";
  if (ending.byteOrderMark) table_ += "  the catalog began with a UTF-8 byte-order mark, kept in the output\n";
  if (ending.endedByMark) table_ += "  a Ctrl-Z ended the catalog before its end\n";
  table_ += "  fields written by constellation:\n";
  // The two extra blanks set these rows below their heading, which stands alone when no
  // constellation was written.
  for (const ConstellationCount& count : constellationCounts(summary, table))
    table_ += row("  " + count.abbreviation + " " + count.name, count.lines);
  return table_;
}

}  // namespace skymarks
