#include "catalog/name_field.h"

#include "catalog/catalog_layout.h"

namespace skymarks {

namespace {

constexpr TextView afterAbbreviation = "         ";  // the 9 blanks after a written abbreviation
static_assert(abbreviationLength + afterAbbreviation.size() == nameFieldWidth);

/// The column `offset` columns after `column`, as every computed column is
/// formed: the sum in the extended format, converted once to a whole number.
WholeNumber columnAfter(int column, int offset) {
  return toWholeNumber(static_cast<Extended>(column) + offset);
}

}  // namespace

void writeNameField(LineInBlock line, const ConversionOptions& options, ConstellationLookup& lookup) {
  const TextView lineAsRead(line.data(), line.size());
  const int column = options.fieldColumn;

  const bool blank = textEquals(sliceText(lineAsRead, column, nameFieldWidth), blankField);
  const bool overwrite = blank || textEquals(sliceText(lineAsRead, column, textLength(options.overwritePrefix)),
                                             options.overwritePrefix);
  if (overwrite) {
    lookUpConstellation(lookup, lineAsRead);
    const TextView match = lookup.matchText;
    if (options.nameWidth == abbreviationLength) {
      overlayText(line, column, abbreviationLength, sliceText(match, matchAbbreviationColumn, abbreviationLength));
      overlayText(line, columnAfter(column, abbreviationLength), textLength(afterAbbreviation), afterAbbreviation);
    } else {
      overlayText(line, column, nameFieldWidth, sliceText(match, matchNameColumn, constellationNameLength));
    }
    return;
  }

  if (textLength(options.suffixPrefix) > 0 &&
      textEquals(sliceText(lineAsRead, column, textLength(options.suffixPrefix)), options.suffixPrefix)) {
    lookUpConstellation(lookup, lineAsRead);
    // The field's last three columns.
    overlayText(line, columnAfter(column, nameFieldWidth - abbreviationLength), abbreviationLength,
                sliceText(lookup.matchText, matchAbbreviationColumn, abbreviationLength));
  }
}

void updateNameField(const CatalogLine& lineAsRead, const ConversionOptions& options,
                     ConstellationLookup& lookup, CatalogLine& updated) {
  updated = lineAsRead;
  writeNameField(updated, options, lookup);
}

}  // namespace skymarks
