// SPDX-License-Identifier: MIT
// The built-in table of constellation boundary rows, searched from the top:
// the first row whose strip holds a position names its constellation.
#pragma once

#include <array>

#include "text/text.h"

namespace skymarks {

constexpr int boundaryRowCount = 358;
constexpr int boundaryRowLength = 44;

/// One row of 44 characters: "  RA low,  RA up, Dec low,Abb,Name        ".
using BoundaryRow = Text;

/// The columns of a row: three limits of 8 characters (the right-ascension
/// limits in degrees, the declination limit in degrees) with a comma after
/// each, then the 3-character abbreviation, a comma and the 12-character name
/// (through column 44), which a lookup hands on. Column 1, before the lower
/// right-ascension limit, is a blank in every row.
constexpr int rowLimitWidth = 8;
constexpr int rowRaLowColumn = 2;
constexpr int rowRaHighColumn = 11;
constexpr int rowDecLowColumn = 20;
constexpr int rowAbbreviationColumn = 29;
constexpr int rowNameColumn = 33;

/// The 358 rows, index 1 to 358 (rows[0] is index 1). Empty until loaded.
struct BoundaryTable {
  std::array<BoundaryRow, boundaryRowCount> rows;
};

/// Sets row i to the i-th built-in text, for i from 1 to 358.
void loadBoundaryTable(BoundaryTable& table);

/// Row `index` (1 to 358) of the table.
const BoundaryRow& boundaryRow(const BoundaryTable& table, int index);

}  // namespace skymarks
