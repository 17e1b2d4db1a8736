// SPDX-License-Identifier: MIT
// The constellation of a catalog line's position: the first boundary row that
// claims it, named by its abbreviation and its name.
#pragma once

#include <optional>

#include "constellation/boundary_search.h"
#include "constellation/boundary_table.h"
#include "constellation/equinox.h"
#include "constellation/precession.h"
#include "text/text.h"

namespace skymarks {

constexpr int abbreviationLength = 3;
constexpr int constellationNameLength = 12;

/// A constellation as a boundary row names it: the abbreviation (3
/// characters) and the name (12, padded with blanks), views of the row, valid
/// as long as the table the lookup searches; and the row (1 to 358). Where no
/// row claims the position, `row` is 0 and the names are row 1's blanks.
/// `position` is the one looked up, as compared with the rows (precessed).
struct Constellation {
  TextView abbreviation;
  TextView name;
  int row = 0;
  SinglePosition position;
};

/// What a run's lookups share: the table they search, the index that answers
/// for it, and, for a catalog of another equinox than the table's B1875.0, the
/// rotation that brings each position to it. Made by makeConstellationLookup;
/// one made by default looks nothing up.
class ConstellationLookup {
 public:
  ConstellationLookup() = default;

 private:
  friend ConstellationLookup makeConstellationLookup(const BoundaryTable& table, const Equinox& equinox);
  friend SinglePosition lookupPosition(const ConstellationLookup& lookup, TextView lineAsRead);
  friend Constellation lookUpConstellation(const ConstellationLookup& lookup, TextView lineAsRead);

  const BoundaryTable* table_ = nullptr;
  BoundaryIndex index_;
  std::optional<RotationMatrix> precession_;
};

/// Prepares the lookups of a catalog whose positions are for `equinox`, over
/// a loaded table: builds the index once, and the rotation to B1875.0 when
/// `equinox` is another.
ConstellationLookup makeConstellationLookup(const BoundaryTable& table, const Equinox& equinox);

/// The constellation of the position of `lineAsRead` (columns 60-68 hours,
/// 70-78 degrees, position_columns.h), precessed first for a catalog of
/// another equinox (precessPosition): columns 29-31 and 33-44 of the claiming
/// row; a position that no row claims gets the blanks of row 1. Raises 6 when
/// a position does not fit a 32-bit float.
Constellation lookUpConstellation(const ConstellationLookup& lookup, TextView lineAsRead);

/// The constellation that row `index` (1 to 358) of a loaded table names.
Constellation rowConstellation(const BoundaryTable& table, int index);

/// The position of `lineAsRead` as the lookup compares it with the table:
/// precessed for a catalog of another equinox. Raises 6 where the lookup does.
SinglePosition lookupPosition(const ConstellationLookup& lookup, TextView lineAsRead);

}  // namespace skymarks
