// SPDX-License-Identifier: MIT
#include "constellation/boundary_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "text/number.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace skymarks {

namespace {

// Sorts and removes repeats (as floats compare, so -0 and 0 are one value).
void sortDistinct(std::vector<float>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end(), [](float a, float b) { return a == b; }), values.end());
}

constexpr float degreesPerHour = 15;
constexpr int blockSize = FloatSearch::blockSize;
constexpr float padding = std::numeric_limits<float>::infinity();

// The bucket of x: the same for -0 and 0; below the lowest key (and NaN) 0,
// from the highest on the last. Each step rounds or compares, so it never
// decreases as x grows.
inline int bucketOf(const FloatSearch& search, float x) {
  const float scaled = (x - search.bucketLow) * search.bucketScale;
  if (!(scaled >= 0.0f)) return 0;
  if (scaled >= static_cast<float>(FloatSearch::bucketCount - 1)) return FloatSearch::bucketCount - 1;
  return static_cast<int>(scaled);
}

// Sets up the buckets of `search` over its sorted keys, where each bucket
// holds at most one block of them.
void addBuckets(FloatSearch& search, const std::vector<float>& sorted) {
  if (sorted.size() < 2) return;
  const float low = sorted.front();
  const float span = sorted.back() - low;
  if (!(span > 0.0f) || std::isinf(span)) return;
  search.bucketLow = low;
  search.bucketScale = static_cast<float>(FloatSearch::bucketCount - 1) / span;
  std::array<int, FloatSearch::bucketCount> inBucket{};
  for (const float key : sorted) ++inBucket[static_cast<std::size_t>(bucketOf(search, key))];
  int below = 0;
  for (int b = 0; b < FloatSearch::bucketCount; ++b) {
    if (inBucket[static_cast<std::size_t>(b)] > blockSize) return;
    search.bucketStart[static_cast<std::size_t>(b)] = static_cast<std::int16_t>(below);
    below += inBucket[static_cast<std::size_t>(b)];
  }
  search.bucketed = true;
}

// Adds a search over `level` (ascending, distinct keys) to `keys`.
FloatSearch addFloatSearch(std::vector<float>& keys, std::vector<float> level) {
  FloatSearch search;
  search.count = static_cast<std::int32_t>(level.size());
  addBuckets(search, level);
  for (;;) {
    if (search.levelCount == FloatSearch::maxLevels) throw std::length_error("too many keys for a float search");
    do level.push_back(padding);
    while (level.size() % blockSize != 0);
    search.levelStart[static_cast<std::size_t>(search.levelCount++)] = static_cast<std::int32_t>(keys.size());
    keys.insert(keys.end(), level.begin(), level.end());
    if (level.size() == blockSize) return search;
    std::vector<float> above;
    for (std::size_t i = blockSize - 1; i < level.size(); i += blockSize) above.push_back(level[i]);
    level = std::move(above);
  }
}

// The number of the 16 keys of a block that are <= x. The keys ascend, so
// those <= x come first and the count is the run of ones at the bottom of the
// comparison mask. Measured (bench/lookup_bench), the SSE2 count makes the
// whole lookup of a line 2 ns quicker than the count key by key (27.1 ns
// against 29.1), though the search alone, repeated in a loop whose branches
// the processor learns, is quicker key by key (3.4 ns against 5.0).
#if defined(__SSE2__)
// Each comparison gives 4 lanes of all ones or all zeros; packing them with
// saturation keeps them so, down to one byte a key, and one movemask takes
// the 16 bits.
int countInBlock(const float* block, float x) {
  const __m128 xs = _mm_set1_ps(x);
  const __m128i low = _mm_packs_epi32(_mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(block), xs)),
                                      _mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(block + 4), xs)));
  const __m128i high = _mm_packs_epi32(_mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(block + 8), xs)),
                                       _mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(block + 12), xs)));
  return std::countr_one(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high))));
}
#else
// The same run from the bottom, key by key: what follows the first key above
// x (in a bucketed search, the next levels' keys) is not counted.
int countInBlock(const float* block, float x) {
  int count = 0;
  while (count < blockSize && block[count] <= x) ++count;
  return count;
}
#endif

// The number of keys <= x. At every level the block searched is the one whose
// last key is the first above x, so only the top block can be all <= x (and
// then every key is). A NaN is <= nothing and gives 0.
inline std::size_t countNotAbove(const std::vector<float>& keys, const FloatSearch& search, float x) {
  const std::size_t count = static_cast<std::size_t>(search.count);
  if (search.bucketed) {
    // The keys of x's bucket come first in the block from its start; what
    // the block holds past the last key (the next levels, the +infinity
    // after them) counts only when every key from there on is <= x, and
    // then the count is all of them.
    const std::size_t below =
        static_cast<std::size_t>(search.bucketStart[static_cast<std::size_t>(bucketOf(search, x))]);
    return std::min(below + static_cast<std::size_t>(countInBlock(keys.data() + search.levelStart[0] + below, x)),
                    count);
  }
  if (search.levelCount == 2) {
    // The boundary table's two searches (up to 256 keys each), without the loop.
    const int upper = countInBlock(keys.data() + search.levelStart[1], x);
    if (upper == blockSize) return count;
    const std::size_t lower = static_cast<std::size_t>(blockSize * upper);
    return std::min(lower + static_cast<std::size_t>(countInBlock(keys.data() + search.levelStart[0] + lower, x)),
                    count);
  }
  std::size_t position = 0;
  for (int level = search.levelCount - 1; level >= 0; --level) {
    const float* block = keys.data() + search.levelStart[static_cast<std::size_t>(level)] + blockSize * position;
    const int inBlock = countInBlock(block, x);
    if (inBlock == blockSize) return static_cast<std::size_t>(search.count);
    position = blockSize * position + static_cast<std::size_t>(inBlock);
  }
  return std::min(position, static_cast<std::size_t>(search.count));
}

}  // namespace

RowLimits rowLimits(const BoundaryRow& row) {
  RowLimits limits;
  limits.decLow = singleAt(row, rowDecLowColumn, rowLimitWidth);
  // Degrees to hours: a 32-bit division rounds once, from the exact quotient.
  limits.raLow = singleAt(row, rowRaLowColumn, rowLimitWidth) / degreesPerHour;
  limits.raHigh = singleAt(row, rowRaHighColumn, rowLimitWidth) / degreesPerHour;
  return limits;
}

TableLimits tableLimits(const BoundaryTable& table) {
  TableLimits limits;
  for (int i = 1; i <= boundaryRowCount; ++i)
    limits[static_cast<std::size_t>(i - 1)] = rowLimits(boundaryRow(table, i));
  return limits;
}

// A row can claim a position only if its declination limit is <= the
// position's declination, and whether it claims changes only at its limits.
// So between two neighbouring declination limits and two neighbouring
// right-ascension limits (a cell), every position is claimed by the row that
// claims the cell's lower corner: the first row whose declination limit is
// <= the band's and whose right-ascension limits hold the column's. Column 0
// and band 0 stand for positions below every limit, which no row claims; the
// last column and the top band reach to +infinity.
BoundaryIndex buildBoundaryIndex(const TableLimits& limits) {
  std::vector<float> decLimits;
  std::vector<float> raLimits;
  for (const RowLimits& row : limits) {
    decLimits.push_back(row.decLow);
    raLimits.push_back(row.raLow);
    raLimits.push_back(row.raHigh);
  }
  sortDistinct(decLimits);
  sortDistinct(raLimits);

  BoundaryIndex index;
  const std::size_t columnCount = raLimits.size() + 1;
  index.columnCount = static_cast<std::int32_t>(columnCount);
  index.claimRows.assign((decLimits.size() + 1) * columnCount, 0);
  const auto columnOf = [&](float ra) {
    return static_cast<std::size_t>(std::lower_bound(raLimits.begin(), raLimits.end(), ra) - raLimits.begin()) + 1;
  };
  std::vector<std::pair<std::size_t, std::size_t>> rowColumns;  // first column claimed, first one not
  for (const RowLimits& row : limits) rowColumns.emplace_back(columnOf(row.raLow), columnOf(row.raHigh));

  for (std::size_t band = 1; band <= decLimits.size(); ++band) {
    std::int16_t* claims = index.claimRows.data() + band * columnCount;
    // Rows later in the table are painted first, so the first claiming row
    // is the one left in a cell.
    for (std::size_t i = limits.size(); i-- > 0;) {
      if (!(limits[i].decLow <= decLimits[band - 1])) continue;
      const auto [first, last] = rowColumns[i];
      if (first < last) std::fill(claims + first, claims + last, static_cast<std::int16_t>(i + 1));
    }
  }
  index.decSearch = addFloatSearch(index.keys, std::move(decLimits));
  index.raSearch = addFloatSearch(index.keys, std::move(raLimits));
  index.keys.insert(index.keys.end(), blockSize, padding);  // a block read from the last key on stays inside
  return index;
}

int indexSearch(const BoundaryIndex& index, float ra, float dec) {
  // The two searches do not depend on each other, so they run side by side.
  const std::size_t band = countNotAbove(index.keys, index.decSearch, dec);
  const std::size_t column = countNotAbove(index.keys, index.raSearch, ra);
  return index.claimRows[band * static_cast<std::size_t>(index.columnCount) + column];
}

}  // namespace skymarks
