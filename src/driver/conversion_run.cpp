// SPDX-License-Identifier: MIT
#include "driver/conversion_run.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "catalog/catalog_file.h"
#include "catalog/file_name.h"
#include "catalog/name_field.h"
#include "constellation/boundary_table.h"
#include "constellation/lookup.h"
#include "constellation/precession.h"
#include "driver/option_dialog.h"
#include "failure.h"

namespace skymarks {

namespace {

// A failure raised in a phase with a report in force: the run prints its message.
struct ReportedFailure {
  FailureReport report;
  int number;
};

// Runs a step of `phase`: any failure of it comes out as the report in force
// there (run_phase.h holds the table). A keyboard break passes through as it is.
template <class Step>
auto inPhase(RunPhase phase, Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const Failure& f) {
    throw ReportedFailure{reportInForce(phase), f.number};
  } catch (const std::bad_alloc&) {
    throw ReportedFailure{reportInForce(phase), failure::outOfMemory};
  }
}

// Everything a run holds from start to end.
struct Run {
  Run(Console& c, FileSystem& f, const Equinox& e, const std::optional<Text>& g)
      : console(c), files(f), equinox(e), givenCatalog(g) {}
  Console& console;
  FileSystem& files;
  const Equinox& equinox;
  const std::optional<Text>& givenCatalog;
  Text sourceFileName;
  SourceCatalog source;
  OutputCatalog output;
  BoundaryTable table;
};

void closeAllFiles(Run& run) {
  closeCatalog(run.source);
  closeCatalog(run.output);
}

// Closes whatever is still open, ignoring failures: the run is over anyway.
void closeQuietly(Run& run) { closeCatalogsQuietly(run.source, run.output); }

// The conversion loop. Lines are read and updated a few at a time, so that
// the lookups find the index still in the caches between the writes (39 ns a
// line, 6 % of a whole run on a million lines, against one line at a time),
// and each copy is written with one call as before: every result and every
// failure comes in the order of a line-by-line run. A line is never copied:
// it is updated where the reader read it, in its block, and written from
// there. A line whose position cannot be converted cannot be written either,
// so that failure is the output's, not the source's. Whatever stops reading
// or updating, the copies of the lines before it are written first.
constexpr size_t batchLines = 32;

void convertLines(Run& run, const ConversionOptions& options) {
  std::array<LineInBlock, batchLines> lines;
  ConstellationLookup lookup =
      inPhase(RunPhase::convertLine, [&] { return makeConstellationLookup(run.table, run.equinox); });
  for (;;) {
    const LineBatch batch = readLineBatch(run.source, lines);
    std::exception_ptr updateFailed;
    size_t done = 0;
    try {
      inPhase(RunPhase::convertLine, [&] {
        for (; done < batch.count; ++done) writeNameField(lines[done], options, lookup);
      });
    } catch (...) {
      updateFailed = std::current_exception();
    }
    inPhase(RunPhase::writeOutput, [&] {
      for (size_t i = 0; i < done; ++i) writeCatalogLine(run.output, TextView(lines[i].data(), lines[i].size()));
    });
    if (updateFailed) std::rethrow_exception(updateFailed);
    if (batch.failure) inPhase(RunPhase::readLine, [&] { std::rethrow_exception(batch.failure); });
    if (batch.atEnd) return;
  }
}

void convert(Run& run) {
  Console& console = run.console;
  // Banner and catalog name (RunPhase::askName): no report in force.
  printLine(console, "Skymarks, Version 1 ");
  printLine(console, "Utility to Add Constellation Names to existing catalogs for Vantrel");
  printLine(console, " (either 3 or 12 letters)");
  if (!isBoundaryEquinox(run.equinox)) printLine(console, precessionNotice(run.equinox));
  constexpr TextView namePrompt = "ENTER NAME OF EXISTING SOURCE CATALOG, WITHOUT EXTENSION > ";
  // A catalog given on the command line is a path, used as given, and
  // NEW.VNX goes beside it; a typed one is a name, by the file-name rules.
  Text outputName = outputCatalogName;
  Text catalogName;
  if (run.givenCatalog) {
    showGivenAnswer(console, namePrompt, *run.givenCatalog);
    run.sourceFileName = *run.givenCatalog;
    outputName = fileBeside(*run.givenCatalog, run.files.folderSeparators(), outputCatalogName);
  } else {
    catalogName = promptAnswer(console, namePrompt);
    run.sourceFileName = joinText(catalogName, catalogExtension);
  }

  inPhase(RunPhase::openCatalog, [&] {
    if (run.givenCatalog) {
      openSourceCatalogAt(run.files, run.source, *run.givenCatalog);
    } else {
      openSourceCatalog(run.files, run.source, catalogName);
    }
    loadBoundaryTable(run.table);
  });

  inPhase(RunPhase::openOutput, [&] { openOutputCatalog(run.files, run.output, run.source, outputName); });
  const ConversionOptions options = inPhase(RunPhase::askOptions, [&] {
    ConversionOptions asked = askOptions(console);
    printLine(console, "Working......");
    return asked;
  });

  convertLines(run, options);

  // Completion is told only once NEW.VNX is closed without a failure: a file
  // system may report a write it deferred (a full disk, a network file system)
  // no sooner than at the close, and that failure is the output's.
  inPhase(RunPhase::closeCatalog, [&] { closeCatalog(run.source); });
  inPhase(RunPhase::closeOutput, [&] { closeCatalog(run.output); });
  // The completion stands under the read failure's report, as the run has
  // always told it (reportInForce).
  inPhase(RunPhase::complete, [&] {
    printLine(console, "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. ");
    playTone(console, completionToneHertz, completionToneTicks);
  });
  waitForTone(console);
}

// The actions of a report, with no report in force any more.
void runReport(Run& run, FailureReport report) {
  Console& console = run.console;
  switch (report) {
    case FailureReport::openFailure:
      warningBeep(console);
      printLine(console, "UNABLE TO OPEN ", run.sourceFileName);
      break;
    case FailureReport::writeFailure:
      closeCatalog(run.output);
      printLine(console, "UNABLE TO WRITE TO CATALOG ", outputCatalogName);
      break;
    case FailureReport::readFailure:
      printLine(console, "ERROR READING ", run.sourceFileName);
      break;
    case FailureReport::none:
      break;
  }
  closeAllFiles(run);
}

// The generic failure line, for a failure while no report is in force.
void printGenericFailure(Run& run, int number) {
  try {
    if (!atLineStart(run.console)) endLine(run.console);
    printLine(run.console, joinText("Error ", std::to_string(number)));
  } catch (...) {
  }
  closeQuietly(run);
}

}  // namespace

Text precessionNotice(const Equinox& equinox) {
  return joinText(joinText("POSITIONS FOR EQUINOX ", equinox.name), " ARE PRECESSED TO B1875.0");
}

RunEnding conversionRun(Console& console, FileSystem& files, const Equinox& equinox,
                        const std::optional<Text>& givenCatalog) {
  Run run(console, files, equinox, givenCatalog);
  try {
    convert(run);
    return RunEnding{RunEnd::completed};
  } catch (const KeyboardBreak&) {
    endRowAfterBreak(console);
    closeQuietly(run);
    return RunEnding{RunEnd::keyboardBreak};
  } catch (const ReportedFailure& reported) {
    try {
      runReport(run, reported.report);
      return RunEnding{RunEnd::reported, reported.report, reported.number};
    } catch (const KeyboardBreak&) {
      endRowAfterBreak(console);
      closeQuietly(run);
      return RunEnding{RunEnd::keyboardBreak, reported.report, reported.number};
    } catch (...) {
      const int number = failureNumberOf(std::current_exception());
      printGenericFailure(run, number);
      return RunEnding{RunEnd::genericFailure, reported.report, number};
    }
  } catch (...) {
    const int number = failureNumberOf(std::current_exception());
    printGenericFailure(run, number);
    return RunEnding{RunEnd::genericFailure, FailureReport::none, number};
  }
}

}  // namespace skymarks
