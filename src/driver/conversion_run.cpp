#include "driver/conversion_run.h"

#include <new>
#include <string>

#include "catalog/catalog_file.h"
#include "catalog/name_field.h"
#include "constellation/boundary_table.h"
#include "constellation/lookup.h"
#include "driver/option_dialog.h"
#include "failure.h"

namespace skymarks {

namespace {

// A failure raised while `report` was in force: the run prints its message.
struct ReportedFailure {
  FailureReport report;
  int number;
};

// Runs one phase of the run with `report` in force: any failure of the phase
// comes out as that report's. A keyboard break passes through as it is.
template <class Phase>
auto underReport(FailureReport report, Phase phase) -> decltype(phase()) {
  try {
    return phase();
  } catch (const Failure& f) {
    throw ReportedFailure{report, f.number};
  } catch (const std::bad_alloc&) {
    throw ReportedFailure{report, failure::outOfMemory};
  }
}

// Everything a run holds from start to end.
struct Run {
  Run(Console& c, FileSystem& f) : console(c), files(f) {}
  Console& console;
  FileSystem& files;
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
  } catch (...) {
  }
  try {
    closeCatalog(run.output);
  } catch (...) {
  }
}

// The conversion loop, one line at a time. Reading a line is under the
// read-failure report; from the moment a line has been read until its copy is
// written, the write-failure report is in force: updating the line converts
// its position, and a line whose position cannot be converted cannot be
// written either, so that failure is the output's, not the source's.
void convertLines(Run& run, const ConversionOptions& options) {
  ConstellationLookup lookup = makeConstellationLookup(run.table);
  CatalogLine line;
  CatalogLine updated;
  for (;;) {
    const bool atEnd = underReport(FailureReport::readFailure, [&] {
      if (sourceAtEnd(run.source)) return true;
      readCatalogLine(run.source, line);
      return false;
    });
    if (atEnd) return;
    underReport(FailureReport::writeFailure, [&] {
      updateNameField(line, options, lookup, updated);
      writeCatalogLine(run.output, updated);
    });
  }
}

void convert(Run& run) {
  Console& console = run.console;
  // Banner and catalog name: no report in force.
  printLine(console, "Skymarks, Version 1 ");
  printLine(console, "Utility to Add Constellation Names to existing catalogs for Vantrel");
  printLine(console, " (either 3 or 12 letters)");
  const Text catalogName = promptAnswer(console, "ENTER NAME OF EXISTING SOURCE CATALOG, WITHOUT EXTENSION > ");
  run.sourceFileName = joinText(catalogName, ".VNX");

  underReport(FailureReport::openFailure, [&] {
    openSourceCatalog(run.files, run.source, catalogName);
    loadBoundaryTable(run.table);
  });

  const ConversionOptions options = underReport(FailureReport::writeFailure, [&] {
    openOutputCatalog(run.files, run.output, run.source);
    ConversionOptions asked = askOptions(console);
    printLine(console, "Working......");
    return asked;
  });

  convertLines(run, options);

  underReport(FailureReport::readFailure, [&] {
    printLine(console, "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. ");
    playTone(console, 1000, 1);
    closeAllFiles(run);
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

// The number of a failure that is none of the program's own.
int numberOf(const std::exception_ptr& raised) {
  try {
    std::rethrow_exception(raised);
  } catch (const Failure& f) {
    return f.number;
  } catch (const std::bad_alloc&) {
    return failure::outOfMemory;
  } catch (...) {
    return failure::unexpected;
  }
}

}  // namespace

void conversionRun(Console& console, FileSystem& files) {
  Run run(console, files);
  try {
    convert(run);
    return;
  } catch (const KeyboardBreak&) {
    closeQuietly(run);
    return;
  } catch (const ReportedFailure& reported) {
    try {
      runReport(run, reported.report);
    } catch (const KeyboardBreak&) {
      closeQuietly(run);
    } catch (...) {
      printGenericFailure(run, numberOf(std::current_exception()));
    }
  } catch (...) {
    printGenericFailure(run, numberOf(std::current_exception()));
  }
}

}  // namespace skymarks
