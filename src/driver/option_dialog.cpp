// SPDX-License-Identifier: MIT
#include "driver/option_dialog.h"

#include "driver/run_options.h"
#include "platform/system.h"
#include "text/number.h"
#include "text/text.h"

namespace skymarks {

namespace {

// Asks the questions that fill a ConversionOptions. The field number comes first because later
// prompts and messages print its text, and the width answer decides whether the suffix question is
// asked at all. Each outcome returns as soon as it is settled, so the number of answers read
// varies from three to six when the field is accepted at once.
bool isYes(TextView answer) { return textEquals(upperText(leftText(answer, 1)), "Y"); }

// A text that fields are to begin with, as it is compared with them: in the
// catalog's single-byte text (on Windows a character the ANSI code page lacks
// becomes "?").
Text asCompared(TextView typed) { return shownCatalogText(catalogText(typed)); }

// The field question, asked until the answer's stored value is exactly 1 to
// 5 ("3", " 3", "3.0", "3E0"); the answer as typed is what the questions
// after it echo.
int askFieldNumber(Console& console, Text& typed) {
  for (;;) {
    typed = promptAnswer(console, "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > ");
    const float value = toSingle(parseNumber(typed));
    for (int field = 1; field <= nameFieldCount; ++field) {
      if (value == static_cast<float>(field)) return field;
    }
    warningBeep(console);
  }
}

// The questions after the field's, in the model of the options. An empty text
// stands as typed: with "prefix" it begins every field, with "suffix" none.
void askRest(Console& console, RunOptions& options, const Text& field) {
  const Text width = promptAnswer(console, "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > ");
  options.write = textEquals(leftText(width, 1), "3") ? WriteChoice::abbreviation : WriteChoice::name;

  printText(console, "OVERWRITE ALL NON-BLANK ENTRIES IN NAME");
  printText(console, field);
  if (isYes(promptAnswer(console, "? (Y/N) > "))) {
    options.overwrite = OverwriteChoice::all;
    printLine(console, "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME", field);
    return;
  }

  if (isYes(promptAnswer(console, "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > "))) {
    options.overwrite = OverwriteChoice::prefix;
    options.prefix = promptAnswer(console, "ENTER THAT STRING (Be Exact with Case, Spaces) > ");
    printLine(console, "WILL OVERWRITE FIELDS BEGINING WITH ", asCompared(*options.prefix));
    return;
  }

  options.overwrite = OverwriteChoice::blank;
  if (options.write == WriteChoice::name) {
    printLine(console, "WILL ONLY OVERWRITE BLANK FIELDS IN NAME", field);
    return;
  }

  if (isYes(promptAnswer(console,
                         "PLACE CONST ABBREVIATION AT END OF NAME BEGINNING WITH A CERTAIN STRING? (Y/N) > "))) {
    options.overwrite = OverwriteChoice::suffix;
    options.prefix = promptAnswer(console, "ENTER THAT STRING (Be Exact with Case, Spaces) > ");
    printLine(console, "WILL PLACE ABBREV AT END OF NAME BEGINNING WITH ", asCompared(*options.prefix));
  } else {
    printLine(console, "WILL ONLY OVERWRITE BLANK FIELDS IN NAME", field);
  }
}

}  // namespace

ConversionOptions askOptions(Console& console) {
  RunOptions options;
  Text field;
  options.field = askFieldNumber(console, field);
  askRest(console, options, field);
  ConversionOptions conversion = conversionOptions(options);
  conversion.fieldNumberText = std::move(field);
  return conversion;
}

}  // namespace skymarks
