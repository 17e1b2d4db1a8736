// The constellation of a catalog line's position: the first boundary row that
// claims it, left in the match text as "Abb,Name        ".
#pragma once

#include "constellation/boundary_table.h"
#include "text/text.h"

namespace skymarks {

/// What the lookup keeps for a run: the table it searches and the match text
/// it leaves (16 characters once a lookup has matched; empty before).
struct ConstellationLookup {
  const BoundaryTable* table = nullptr;
  Text matchText;
  // (the search index lives here as well)
};

/// Prepares a lookup over a loaded table.
ConstellationLookup makeConstellationLookup(const BoundaryTable& table);

/// Looks up the position of `lineAsRead` (columns 60-68 hours, 70-78 degrees)
/// and sets `lookup.matchText`. Raises 6 when a position does not fit a
/// 32-bit float.
void lookUpConstellation(ConstellationLookup& lookup, TextView lineAsRead);

}  // namespace skymarks
