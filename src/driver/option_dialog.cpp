// SPDX-License-Identifier: MIT
#include "driver/option_dialog.h"

#include "catalog/catalog_layout.h"
#include "constellation/lookup.h"
#include "text/number.h"
#include "text/text.h"

namespace skymarks {

namespace {

// Asks the questions that fill a ConversionOptions. The field number comes first because later
// prompts and messages print its text, and the width answer decides whether the suffix question is
// asked at all. Each outcome returns as soon as it is settled, so the number of answers read
// varies from three to six when the field is accepted at once.
bool isYes(TextView answer) { return textEquals(upperText(leftText(answer, 1)), "Y"); }

// The field question, asked until the answer's stored value is exactly 1 to 5.
void askFieldNumber(Console& console, ConversionOptions& options) {
  for (;;) {
    Text answer = promptAnswer(console, "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > ");
    const float value = toSingle(parseNumber(answer));
    // The test is on the value rounded to single, so 2.0000001 counts as 2 while 5.0001 is asked
    // again.
    if (value == 1 || value == 2 || value == 3 || value == 4 || value == 5) {
      // Field n starts at column 12n - 11.
      options.fieldColumn =
          toWholeNumber(static_cast<Extended>(value) * nameFieldWidth - (nameFieldWidth - firstNameFieldColumn));
      // The text is kept as answered, not as a number: 03 selects column 25 but is printed as
      // NAME03.
      options.fieldNumberText = std::move(answer);
      return;
    }
    warningBeep(console);
  }
}

}  // namespace

ConversionOptions askOptions(Console& console) {
  ConversionOptions options;
  askFieldNumber(console, options);

  const Text width = promptAnswer(console, "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > ");
  // Only a leading 3 selects abbreviations; any other answer, even an empty one, means full names.
  options.nameWidth = textEquals(leftText(width, 1), "3") ? abbreviationLength : constellationNameLength;

  printText(console, "OVERWRITE ALL NON-BLANK ENTRIES IN NAME");
  printText(console, options.fieldNumberText);
  if (isYes(promptAnswer(console, "? (Y/N) > "))) {
    printLine(console, "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME", options.fieldNumberText);
    // overwritePrefix stays empty here, and an empty prefix matches every field.
    return options;
  }

  if (isYes(promptAnswer(console, "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > "))) {
    options.overwritePrefix = promptAnswer(console, "ENTER THAT STRING (Be Exact with Case, Spaces) > ");
    printLine(console, "WILL OVERWRITE FIELDS BEGINING WITH ", options.overwritePrefix);
    return options;
  }

  // From here on blank fields alone may be overwritten, also when a suffix prefix is set below.
  options.overwritePrefix = Text(blankField);
  if (options.nameWidth == constellationNameLength) {
    printLine(console, "WILL ONLY OVERWRITE BLANK FIELDS IN NAME", options.fieldNumberText);
    return options;
  }

  if (isYes(promptAnswer(console, "PLACE CONST ABBREVIATION AT END OF NAME BEGINNING WITH A CERTAIN STRING? (Y/N) > "))) {
    options.suffixPrefix = promptAnswer(console, "ENTER THAT STRING (Be Exact with Case, Spaces) > ");
    printLine(console, "WILL PLACE ABBREV AT END OF NAME BEGINNING WITH ", options.suffixPrefix);
  } else {
    printLine(console, "WILL ONLY OVERWRITE BLANK FIELDS IN NAME", options.fieldNumberText);
  }
  return options;
}

}  // namespace skymarks
