// SPDX-License-Identifier: MIT
// The constellation of a catalog line's position: the first boundary row that
// claims it, left in the match text as "Abb,Name        ".
#pragma once

#include <optional>

#include "constellation/boundary_search.h"
#include "constellation/boundary_table.h"
#include "constellation/position_columns.h"
#include "constellation/precession.h"
#include "text/text.h"

namespace skymarks {

/// The parts of a match text: the abbreviation in characters 1-3, a comma,
/// the name in characters 5-16, padded with blanks.
constexpr int abbreviationLength = 3;
constexpr int constellationNameLength = 12;
constexpr int matchAbbreviationColumn = 1;
constexpr int matchNameColumn = 5;
static_assert(matchNameColumn + constellationNameLength - 1 == rowMatchLength);

/// What the lookup keeps for a run: the table it searches, the index that
/// answers for it, the match text it leaves (16 characters once a lookup has
/// been made; empty before), and, for a catalog of another equinox, the
/// precession that brings each position to the table's B1875.0.
struct ConstellationLookup {
  const BoundaryTable* table = nullptr;
  Text matchText;
  BoundaryIndex index;
  std::optional<RotationMatrix> precession;
  int claimedRow = 0;  // the row that claimed the last position; 0: none did
};

/// Prepares a lookup over a loaded table (builds the index once).
ConstellationLookup makeConstellationLookup(const BoundaryTable& table);

/// Looks up the position of `lineAsRead` (columns 60-68 hours, 70-78 degrees,
/// position_columns.h), precessed first when `lookup.precession` is set
/// (precessPosition), and sets `lookup.matchText` to columns 29-44 of the
/// claiming row; a position that no row claims gets the blanks of row 1.
/// Raises 6 (match text
/// unchanged) when a position does not fit a 32-bit float.
void lookUpConstellation(ConstellationLookup& lookup, TextView lineAsRead);

/// The position of `lineAsRead` as the lookup compares it with the table:
/// precessed when `lookup.precession` is set. Raises 6 where the lookup does.
SinglePosition lookupPosition(const ConstellationLookup& lookup, TextView lineAsRead);

}  // namespace skymarks
