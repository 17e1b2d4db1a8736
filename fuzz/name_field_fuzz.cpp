// SPDX-License-Identifier: MIT
// The name field rules on arbitrary lines and options: the line keeps its
// length, only the chosen field's columns can change, and they change exactly
// as the rules say. The only failure allowed is 6, from a position too large
// for a 32-bit float, and only for a line whose field is written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "catalog/name_field.h"
#include "constellation/boundary_table.h"
#include "constellation/lookup.h"
#include "failure.h"

namespace {

using skymarks::CatalogLine;
using skymarks::ConversionOptions;
using skymarks::Failure;
using skymarks::Text;
using skymarks::TextView;

constexpr int fieldColumns[] = {1, 13, 25, 37, 49};
constexpr size_t fieldWidth = 12;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "name_field_fuzz: %s\n", what);
  std::abort();
}

skymarks::BoundaryTable table;
// Built once: the index is the same for every run.
skymarks::ConstellationLookup* lookup = nullptr;

// A prefix for the options: empty, 12 blanks, arbitrary bytes, or a piece of
// the line from the field on (so that it matches now and then).
Text choosePrefix(FuzzedDataProvider& input, TextView line, int column) {
  switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0:
      return Text();
    case 1:
      return Text(fieldWidth, ' ');
    case 2: {
      const size_t from = static_cast<size_t>(column - 1);
      if (from >= line.size()) return Text();
      return Text(line.substr(from, input.ConsumeIntegralInRange<size_t>(0, 20)));
    }
    default:
      return input.ConsumeRandomLengthString(24);
  }
}

// The bytes of `line` from `column` on, at most `length` of them.
TextView columnsFrom(TextView line, int column, size_t length) {
  const size_t from = static_cast<size_t>(column - 1);
  if (from >= line.size()) return TextView();
  return line.substr(from, length);
}

// Writes `text` over `line` from `column`, never past the line's end.
void writeOver(Text& line, int column, TextView text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = static_cast<size_t>(column - 1) + i;
    if (at >= line.size()) break;
    line[at] = text[i];
  }
}

// The rules, side by side with the program: the expected copy of `line`,
// looked up exactly when the rules say the program must look up (a lookup
// that is not made cannot fail).
Text expectedUpdate(const Text& line, const ConversionOptions& options) {
  const int column = options.fieldColumn;
  const bool blank = columnsFrom(line, column, fieldWidth) == TextView("            ");
  const bool overwrite = blank || columnsFrom(line, column, options.overwritePrefix.size()) == options.overwritePrefix;
  Text result = line;
  if (overwrite) {
    const skymarks::Constellation found = skymarks::lookUpConstellation(*lookup, line);
    if (found.abbreviation.size() != 3 || found.name.size() != fieldWidth) fail("a lookup's answer of another size");
    if (options.nameWidth == 3) {
      writeOver(result, column, found.abbreviation);
      writeOver(result, column + 3, "         ");
    } else {
      writeOver(result, column, found.name);
    }
  } else if (!options.suffixPrefix.empty() &&
             columnsFrom(line, column, options.suffixPrefix.size()) == options.suffixPrefix) {
    writeOver(result, column + 9, skymarks::lookUpConstellation(*lookup, line).abbreviation);
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  skymarks::loadBoundaryTable(table);
  lookup = new skymarks::ConstellationLookup(skymarks::makeConstellationLookup(table, skymarks::boundaryEquinox()));
  return 0;
}

// Input: the options, then up to eight lines of one run, which share the
// lookup as the lines of a run do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  ConversionOptions options;
  options.fieldColumn = static_cast<skymarks::WholeNumber>(fieldColumns[input.ConsumeIntegralInRange(0, 4)]);
  options.nameWidth = input.ConsumeBool() ? 3 : 12;
  const Text firstLine = input.ConsumeRandomLengthString(200);
  options.overwritePrefix = choosePrefix(input, firstLine, options.fieldColumn);
  options.suffixPrefix = choosePrefix(input, firstLine, options.fieldColumn);

  for (int n = 0; n < 8 && (n == 0 || input.remaining_bytes() > 0); ++n) {
    const CatalogLine line = n == 0 ? firstLine : input.ConsumeRandomLengthString(200);
    const CatalogLine lineBefore = line;

    int expectedFailure = 0;
    Text expected;
    try {
      expected = expectedUpdate(line, options);
    } catch (const Failure& f) {
      expectedFailure = f.number;
    }

    CatalogLine updated = "stale content of an earlier line";
    int failure = 0;
    try {
      skymarks::updateNameField(line, options, *lookup, updated);
    } catch (const Failure& f) {
      failure = f.number;
    }

    if (line != lineBefore) fail("the line as read was changed");
    if (failure != expectedFailure) fail("failure differs from the lookup's");
    if (failure != 0) {
      if (failure != skymarks::failure::overflow) fail("a failure other than 6");
      return 0;  // the run ends here
    }
    if (updated.size() != line.size()) fail("the length changed");
    const size_t from = static_cast<size_t>(options.fieldColumn - 1);
    for (size_t i = 0; i < line.size(); ++i) {
      if ((i < from || i >= from + fieldWidth) && updated[i] != line[i]) fail("a column outside the field changed");
    }
    if (updated != expected) fail("the field was not written as the rules say");
  }
  return 0;
}
