// SPDX-License-Identifier: MIT
#include "constellation/lookup.h"

#include <algorithm>

#include "text/number.h"

namespace skymarks {

ConstellationLookup makeConstellationLookup(const BoundaryTable& table) {
  ConstellationLookup lookup;
  lookup.table = &table;
  lookup.index = buildBoundaryIndex(tableLimits(table));
  return lookup;
}

SinglePosition lookupPosition(const ConstellationLookup& lookup, TextView lineAsRead) {
  SinglePosition at{singleAt(lineAsRead, rightAscensionColumn, rightAscensionWidth),
                    singleAt(lineAsRead, declinationColumn, declinationWidth)};
  if (lookup.precession) at = precessPosition(*lookup.precession, at);
  return at;
}

void lookUpConstellation(ConstellationLookup& lookup, TextView lineAsRead) {
  const SinglePosition at = lookupPosition(lookup, lineAsRead);
  // No row claims a right ascension below 0 or from 24 on, nor a declination
  // below -90: such a line gets the blanks of row 1, as at declination 90,
  // never the constellation of an earlier line.
  const int claimed = indexSearch(lookup.index, at.ra, at.dec);
  lookup.claimedRow = claimed;
  const int row = claimed != 0 ? claimed : 1;
  const TextView match = sliceText(boundaryRow(*lookup.table, row), rowMatchColumn, rowMatchLength);
  if (textLength(lookup.matchText) == rowMatchLength) {
    // The usual case, every lookup after the first: 16 bytes over 16 bytes.
    std::copy_n(match.data(), rowMatchLength, lookup.matchText.data());
  } else {
    lookup.matchText.assign(match);  // keeps its storage from here on
  }
}

}  // namespace skymarks
