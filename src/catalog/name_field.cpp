// SPDX-License-Identifier: MIT
#include "catalog/name_field.h"

#include <cstring>

#include "catalog/catalog_layout.h"

namespace skymarks {

namespace {

constexpr TextView afterAbbreviation = "         ";  // the 9 blanks after a written abbreviation
static_assert(abbreviationLength + afterAbbreviation.size() == nameFieldWidth);

/// The column `offset` columns after `column`, as every computed column is
/// formed: the sum in the extended format, converted once to a whole number.
WholeNumber columnAfter(int column, int offset) { return toWholeNumber(static_cast<Extended>(column) + offset); }

/// True when the field at `column` of `line` is there whole and all blanks:
/// a compare of a fixed length, which needs no call. With the byte-by-byte
/// prefix compare below, it makes the tests of a line whose field is kept
/// 2.0 ns against 2.9 through textEquals (bench/line_path_bench, January 2027).
bool blankFieldAt(TextView line, int column) {
  const TextView field = sliceText(line, column, nameFieldWidth);
  return field.size() == blankField.size() && std::memcmp(field.data(), blankField.data(), blankField.size()) == 0;
}

/// True when the columns of `line` from `column` on begin with `prefix`
/// (always, for an empty prefix). Compared byte by byte, since a field
/// usually differs from the typed text in its first byte.
bool startsWithAt(TextView line, int column, TextView prefix) {
  if (prefix.empty()) return true;
  const TextView columns = sliceText(line, column, textLength(prefix));
  if (columns.size() != prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (columns[i] != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<Constellation> writeNameField(LineInBlock line, const ConversionOptions& options,
                                            const ConstellationLookup& lookup) {
  const TextView lineAsRead(line.data(), line.size());
  const int column = options.fieldColumn;

  // A field is overwritten when it begins with the typed text (every field,
  // when nothing was typed) or is blank; nothing typed decides at once.
  const bool overwrite = startsWithAt(lineAsRead, column, options.overwritePrefix) || blankFieldAt(lineAsRead, column);
  if (overwrite) {
    const Constellation found = lookUpConstellation(lookup, lineAsRead);
    if (options.nameWidth == abbreviationLength) {
      overlayText(line, column, abbreviationLength, found.abbreviation);
      overlayText(line, columnAfter(column, abbreviationLength), textLength(afterAbbreviation), afterAbbreviation);
    } else {
      overlayText(line, column, nameFieldWidth, found.name);
    }
    return found;
  }

  if (textLength(options.suffixPrefix) > 0 && startsWithAt(lineAsRead, column, options.suffixPrefix)) {
    const Constellation found = lookUpConstellation(lookup, lineAsRead);
    // The field's last three columns.
    overlayText(line, columnAfter(column, nameFieldWidth - abbreviationLength), abbreviationLength, found.abbreviation);
    return found;
  }
  return std::nullopt;
}

void updateNameField(const CatalogLine& lineAsRead, const ConversionOptions& options, const ConstellationLookup& lookup,
                     CatalogLine& updated) {
  updated = lineAsRead;
  writeNameField(updated, options, lookup);
}

}  // namespace skymarks
