#include "driver/conversion_run.h"

#include <array>
#include <new>
#include <optional>
#include <string>

#include "catalog/catalog_file.h"
#include "catalog/name_field.h"
#include "constellation/boundary_table.h"
#include "constellation/lookup.h"
#include "driver/option_dialog.h"
#include "text/failure.h"

namespace skymarks {

namespace {

constexpr size_t batchLines = 32;

// The lines read and their updated copies, a few at a time.
struct Batch {
  std::array<CatalogLine, batchLines> lines;
  std::array<CatalogLine, batchLines> updated;
};

// Everything a run holds from start to end.
struct Run {
  explicit Run(Console& c) : console(c) {}
  Console& console;
  FailureReport report = FailureReport::none;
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
void closeQuietly(Run& run) {
  try {
    closeCatalog(run.source);
  } catch (const Failure&) {
  }
  try {
    closeCatalog(run.output);
  } catch (const Failure&) {
  }
}

// The conversion loop, over every line of the source. A few lines are read and
// updated together, so that the lookups find the index still in the caches;
// every result and every failure comes in the order of a line-by-line run.
void convertLines(Run& run, const ConversionOptions& options) {
  ConstellationLookup lookup = makeConstellationLookup(run.table);
  Batch batch;
  for (;;) {
    run.report = FailureReport::readFailure;
    std::optional<Failure> readFailed;
    size_t read = 0;
    try {
      for (; read < batchLines && !sourceAtEnd(run.source); ++read) readCatalogLine(run.source, batch.lines[read]);
    } catch (const Failure& f) {
      readFailed = f;
    }
    run.report = FailureReport::writeFailure;
    std::optional<Failure> updateFailed;
    size_t updatedCount = 0;
    try {
      for (; updatedCount < read; ++updatedCount)
        updateNameField(batch.lines[updatedCount], options, lookup, batch.updated[updatedCount]);
    } catch (const Failure& f) {
      updateFailed = f;
    }
    for (size_t i = 0; i < updatedCount; ++i) writeCatalogLine(run.output, batch.updated[i]);
    if (updateFailed) throw *updateFailed;
    run.report = FailureReport::readFailure;
    if (readFailed) throw *readFailed;
    if (read < batchLines) break;
  }
}

void convert(Run& run) {
  Console& console = run.console;
  printLine(console, "Skymarks, Version 1 ");
  printLine(console, "Utility to Add Constellation Names to existing catalogs for Vantrel");
  printLine(console, " (either 3 or 12 letters)");
  const Text catalogName = console.promptAnswer("ENTER NAME OF EXISTING SOURCE CATALOG, WITHOUT EXTENSION > ");
  run.sourceFileName = joinText(catalogName, ".VNX");

  run.report = FailureReport::openFailure;
  openSourceCatalog(run.source, catalogName);
  loadBoundaryTable(run.table);

  run.report = FailureReport::writeFailure;
  openOutputCatalog(run.output, run.source);
  const ConversionOptions options = askOptions(console);
  printLine(console, "Working......");

  convertLines(run, options);

  printLine(console, "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. ");
  console.playTone(1000, 1);
  closeAllFiles(run);
  console.waitForTone();
}

void runReport(Run& run, FailureReport report) {
  Console& console = run.console;
  switch (report) {
    case FailureReport::openFailure:
      console.warningBeep();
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
    if (!run.console.atLineStart()) run.console.endLine();
    printLine(run.console, joinText("Error ", std::to_string(number)));
  } catch (const Failure&) {
  } catch (const KeyboardBreak&) {
  }
  closeQuietly(run);
}

}  // namespace

void conversionRun(Console& console) {
  Run run(console);
  int failed = 0;
  try {
    try {
      convert(run);
      return;
    } catch (const std::bad_alloc&) {
      throw Failure(failure::outOfMemory);
    }
  } catch (const Failure& f) {
    failed = f.number;
  } catch (const KeyboardBreak&) {
    closeQuietly(run);
    return;
  }

  const FailureReport report = run.report;
  run.report = FailureReport::none;
  if (report == FailureReport::none) {
    printGenericFailure(run, failed);
    return;
  }
  try {
    runReport(run, report);
  } catch (const Failure& f) {
    printGenericFailure(run, f.number);
  } catch (const KeyboardBreak&) {
    closeQuietly(run);
  } catch (const std::bad_alloc&) {
    printGenericFailure(run, failure::outOfMemory);
  }
}

}  // namespace skymarks
