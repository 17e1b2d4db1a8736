#include "constellation/lookup.h"

#include "text/number.h"

namespace skymarks {

namespace {

float singleAt(TextView text, int start, int length) { return toSingle(parseNumber(sliceText(text, start, length))); }

// The top-down search: the first row that claims the position, or 0.
int searchRows(const BoundaryTable& table, float ra, float dec) {
  for (int i = 1; i <= boundaryRowCount; ++i) {
    const BoundaryRow& row = boundaryRow(table, i);
    // A 32-bit division rounds once, from the exact quotient.
    const float decLow = singleAt(row, 20, 8);
    const float raLow = singleAt(row, 2, 8) / 15.0f;
    const float raHigh = singleAt(row, 11, 8) / 15.0f;
    if (raLow <= ra && raHigh > ra && decLow <= dec) return i;
  }
  return 0;
}

}  // namespace

ConstellationLookup makeConstellationLookup(const BoundaryTable& table) {
  ConstellationLookup lookup;
  lookup.table = &table;
  return lookup;
}

void lookUpConstellation(ConstellationLookup& lookup, TextView lineAsRead) {
  const float ra = singleAt(lineAsRead, 60, 9);
  const float dec = singleAt(lineAsRead, 70, 9);
  const int row = searchRows(*lookup.table, ra, dec);
  if (row != 0) {
    lookup.matchText = Text(sliceText(boundaryRow(*lookup.table, row), 29, 16));
  } else {
    // No row claims it (RA below 0 or from 24 on, Dec below -90): blanks, as
    // row 1 gives, never the constellation of an earlier line.
    lookup.matchText = Text(sliceText(boundaryRow(*lookup.table, 1), 29, 16));
  }
}

}  // namespace skymarks
