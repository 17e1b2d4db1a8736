// SPDX-License-Identifier: MIT
// The first boundary row that claims a position, found by an index: a grid of
// cells between neighbouring limits, found by two independent searches (one
// for the declination band, one for the right-ascension column) over the
// sorted limits. It gives the row that the top-down search of the rules
// (every row from the top, its limits converted from its text) gives, for
// every pair of 32-bit floats; the tests hold it to that search
// (tests/support/reference_search.h). A result of 0 means that no row claims
// the position.
//
// What it buys, measured with bench/lookup_bench (x86-64, Release, the best
// of five runs on one core, January 2027): 5 ns a search (16 ns each waiting
// for the one before) against 103 to 108 ns for the top-down search over
// limits converted once, and about 5 us for the rules' search that converts
// each row's limits from its text. The whole lookup of a line, its position
// texts read, takes 27 ns; its write costs 600 to 900 ns in the dialog's run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "constellation/boundary_table.h"

namespace skymarks {

/// The limits of one row as 32-bit floats: right ascension in hours (the
/// degrees of the row divided by 15, rounded once), declination in degrees.
struct RowLimits {
  float raLow = 0;
  float raHigh = 0;
  float decLow = 0;
};

/// The limits of every row, index 1 to 358 at [0] to [357].
using TableLimits = std::array<RowLimits, boundaryRowCount>;

/// The limits of `row`, converted from its text.
RowLimits rowLimits(const BoundaryRow& row);

/// The limits of every row of a loaded table.
TableLimits tableLimits(const BoundaryTable& table);

/// True when a row with `limits` claims the position: raLow <= ra, raHigh > ra
/// and decLow <= dec, tested in that order.
inline bool rowClaims(const RowLimits& limits, float ra, float dec) {
  return limits.raLow <= ra && limits.raHigh > ra && limits.decLow <= dec;
}

/// A search over sorted floats laid out as a tree of 16-key blocks: level 0
/// holds the keys, each level above holds the last key of every block below,
/// and every level is padded with +infinity to whole blocks. A search counts
/// the keys <= x within one block per level, top down, so it reads
/// 16 x log16(n) keys without a data-dependent branch.
///
/// Where no bucket holds more than 16 keys, a grid of 256 equal buckets from
/// the lowest key to the highest answers in one block instead: the bucket of
/// x (a function of x that never decreases) tells how many keys lie in the
/// buckets below, all of them below x; those in the buckets above are above
/// x; and those in x's own bucket lie in the one block that starts there.
/// Measured (bench/lookup_bench), the buckets buy little: 5.0 ns a search
/// against 5.8 through the levels, 16.4 against 15.7 each waiting for the one
/// before, and nothing a whole lookup shows (27.1 ns a line against 27.0).
struct FloatSearch {
  static constexpr int blockSize = 16;
  static constexpr int maxLevels = 4;
  static constexpr int bucketCount = 256;
  std::int32_t count = 0;  // keys at level 0
  std::int32_t levelCount = 0;
  std::array<std::int32_t, maxLevels> levelStart{};  // offsets into BoundaryIndex::keys
  bool bucketed = false;
  float bucketLow = 0;                                  // the lowest key
  float bucketScale = 0;                                // buckets per unit of the keys
  std::array<std::int16_t, bucketCount> bucketStart{};  // keys in the buckets below
};

/// The answer of the top-down search as a grid. Band b holds the
/// declinations from the b-th distinct declination limit (ascending) up to
/// the next; column c holds the right ascensions from the c-th distinct
/// right-ascension limit (ascending) up to the next. Band 0 and column 0 hold
/// what lies below every limit. claimRows[b * columnCount + c] is the row that
/// claims every position of the cell (0 for none).
struct BoundaryIndex {
  std::vector<float> keys;  // the levels of both searches, then a block of +infinity
  FloatSearch decSearch;
  FloatSearch raSearch;
  std::int32_t columnCount = 0;
  std::vector<std::int16_t> claimRows;
};

/// Builds the index from the converted limits of a table.
BoundaryIndex buildBoundaryIndex(const TableLimits& limits);

/// The row that the top-down search returns for the position, found in
/// O(log n): a search for the band and one for the column, then the grid.
int indexSearch(const BoundaryIndex& index, float ra, float dec);

}  // namespace skymarks
