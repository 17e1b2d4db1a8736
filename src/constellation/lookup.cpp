#include "constellation/lookup.h"

#include "text/number.h"

namespace skymarks {

namespace {

constexpr int matchColumn = 29;
constexpr int matchLength = 16;

float singleAt(TextView text, int start, int length) { return toSingle(parseNumber(sliceText(text, start, length))); }

}  // namespace

ConstellationLookup makeConstellationLookup(const BoundaryTable& table) {
  ConstellationLookup lookup;
  lookup.table = &table;
  lookup.index = buildBoundaryIndex(tableLimits(table));
  return lookup;
}

void lookUpConstellation(ConstellationLookup& lookup, TextView lineAsRead) {
  SinglePosition at{singleAt(lineAsRead, 60, 9), singleAt(lineAsRead, 70, 9)};
  if (lookup.precession) at = precessPosition(*lookup.precession, at);
  // No row claims a right ascension below 0 or from 24 on, nor a declination
  // below -90: such a line gets the blanks of row 1, as at declination 90,
  // never the constellation of an earlier line.
  const int claimed = indexSearch(lookup.index, at.ra, at.dec);
  const int row = claimed != 0 ? claimed : 1;
  lookup.matchText.assign(sliceText(boundaryRow(*lookup.table, row), matchColumn, matchLength));  // keeps its storage
}

}  // namespace skymarks
