#include "driver/conversion_run.h"

#include <new>
#include <string>

#include "catalog/catalog_file.h"
#include "catalog/name_field.h"
#include "constellation/boundary_table.h"
#include "constellation/lookup.h"
#include "driver/option_dialog.h"
#include "text/failure.h"

namespace skymarks {

namespace {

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

  ConstellationLookup lookup = makeConstellationLookup(run.table);
  CatalogLine line;
  CatalogLine updated;
  for (;;) {
    run.report = FailureReport::readFailure;
    if (sourceAtEnd(run.source)) break;
    readCatalogLine(run.source, line);
    run.report = FailureReport::writeFailure;
    updateNameField(line, options, lookup, updated);
    writeCatalogLine(run.output, updated);
  }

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
