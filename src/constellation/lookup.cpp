// SPDX-License-Identifier: MIT
#include "constellation/lookup.h"

#include "constellation/position_columns.h"
#include "text/number.h"

namespace skymarks {

static_assert(rowAbbreviationColumn + abbreviationLength < rowNameColumn);
static_assert(rowNameColumn + constellationNameLength - 1 == boundaryRowLength);

ConstellationLookup makeConstellationLookup(const BoundaryTable& table, const Equinox& equinox) {
  ConstellationLookup lookup;
  lookup.table_ = &table;
  lookup.index_ = buildBoundaryIndex(tableLimits(table));
  // The positions of a catalog of another equinox are brought to the table's
  // B1875.0 by one rotation, made once here.
  if (!isBoundaryEquinox(equinox)) {
    lookup.precession_ = precessionMatrix(julianDate(equinox), julianDate(boundaryEquinox()));
  }
  return lookup;
}

SinglePosition lookupPosition(const ConstellationLookup& lookup, TextView lineAsRead) {
  SinglePosition at{singleAt(lineAsRead, rightAscensionColumn, rightAscensionWidth),
                    singleAt(lineAsRead, declinationColumn, declinationWidth)};
  if (lookup.precession_) at = precessPosition(*lookup.precession_, at);
  return at;
}

Constellation rowConstellation(const BoundaryTable& table, int index) {
  const TextView row = boundaryRow(table, index);
  // Every row of a loaded table has its 44 characters, so the names are
  // taken from their columns as they stand, without sliceText's tests of the
  // row's length, which cost 4 ns a line (30 ns against 34 for a line whose
  // field is written, bench/line_path_bench).
  return {TextView(row.data() + (rowAbbreviationColumn - 1), abbreviationLength),
          TextView(row.data() + (rowNameColumn - 1), constellationNameLength),
          index,
          {}};
}

Constellation lookUpConstellation(const ConstellationLookup& lookup, TextView lineAsRead) {
  const SinglePosition at = lookupPosition(lookup, lineAsRead);
  // No row claims a right ascension below 0 or from 24 on, nor a declination
  // below -90: such a line gets the blanks of row 1, as at declination 90,
  // never the constellation of an earlier line.
  const int claimed = indexSearch(lookup.index_, at.ra, at.dec);
  Constellation found = rowConstellation(*lookup.table_, claimed != 0 ? claimed : 1);
  found.row = claimed;
  found.position = at;
  return found;
}

}  // namespace skymarks
