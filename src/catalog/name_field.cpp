#include "catalog/name_field.h"

namespace skymarks {

namespace {
constexpr int fieldWidth = 12;
constexpr TextView afterAbbreviation = "         ";  // 9 blanks
}  // namespace

void updateNameField(const CatalogLine& lineAsRead, const ConversionOptions& options,
                     ConstellationLookup& lookup, CatalogLine& updated) {
  updated = lineAsRead;
  const int column = options.fieldColumn;

  const bool blank = textEquals(sliceText(lineAsRead, column, fieldWidth), blankField);
  const bool overwrite = blank || textEquals(sliceText(lineAsRead, column, textLength(options.overwritePrefix)),
                                             options.overwritePrefix);
  if (overwrite) {
    lookUpConstellation(lookup, lineAsRead);
    const TextView match = lookup.matchText;
    if (options.nameWidth == 3) {
      overlayText(updated, column, 3, sliceText(match, 1, 3));
      overlayText(updated, toWholeNumber(static_cast<Extended>(column) + 3), 9, afterAbbreviation);
    } else {
      overlayText(updated, column, fieldWidth, sliceText(match, 5, fieldWidth));
    }
    return;
  }

  if (textLength(options.suffixPrefix) > 0 &&
      textEquals(sliceText(updated, column, textLength(options.suffixPrefix)), options.suffixPrefix)) {
    lookUpConstellation(lookup, lineAsRead);
    overlayText(updated, toWholeNumber(static_cast<Extended>(column) + 9), 3, sliceText(lookup.matchText, 1, 3));
  }
}

}  // namespace skymarks
