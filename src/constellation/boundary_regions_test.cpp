// SPDX-License-Identifier: MIT
// The sky as the top-down search divides it: every position inside the sky is
// claimed by a constellation row, and every constellation is one region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "constellation/boundary_search.h"
#include "constellation/boundary_table.h"
#include "loaded_table.h"
#include "reference_search.h"

namespace skymarks {
namespace {

std::vector<float> distinctSorted(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// Every limit and the singles on either side of it, kept within [low, high),
// and a grid of `steps` steps from low.
std::vector<float> probes(const std::vector<float>& limits, float low, float high, int steps) {
  std::vector<float> values;
  for (const float limit : limits) {
    for (const float v : {std::nextafter(limit, -INFINITY), limit, std::nextafter(limit, INFINITY)})
      if (v >= low && v < high) values.push_back(v);
  }
  values.push_back(std::nextafter(high, -INFINITY));
  for (int i = 0; i < steps; ++i)
    values.push_back(low + (high - low) * static_cast<float>(i) / static_cast<float>(steps));
  return distinctSorted(values);
}

struct Limits {
  TableLimits rows;
  std::vector<float> ra;   // distinct, ascending: 0 to 24
  std::vector<float> dec;  // distinct, ascending: -90 to 90
};

Limits limitsOf(const BoundaryTable& table) {
  Limits limits;
  limits.rows = tableLimits(table);
  for (const RowLimits& row : limits.rows) {
    limits.ra.push_back(row.raLow);
    limits.ra.push_back(row.raHigh);
    limits.dec.push_back(row.decLow);
  }
  limits.ra = distinctSorted(limits.ra);
  limits.dec = distinctSorted(limits.dec);
  return limits;
}

TEST(BoundaryRegions, EveryPositionOfTheSkyIsClaimedByAConstellationRow) {
  const Limits limits = limitsOf(loadedTable());
  ASSERT_EQ(limits.ra.front(), 0.0f);
  ASSERT_EQ(limits.ra.back(), 24.0f);
  int unclaimed = 0;
  for (const float dec : probes(limits.dec, -90.0f, 90.0f, 720)) {
    for (const float ra : probes(limits.ra, 0.0f, 24.0f, 720)) {
      const int row = convertedSearch(limits.rows, ra, dec);
      if (row < 2 && ++unclaimed <= 10) ADD_FAILURE() << "ra " << ra << " dec " << dec << ": row " << row;
    }
  }
  EXPECT_EQ(unclaimed, 0);
}

// Neighbouring limits bound cells in which one row claims every position (the
// one that claims the lower corner). Cells that share an edge and a
// constellation belong to one region; right ascension wraps from 24 h to 0.
TEST(BoundaryRegions, EachConstellationIsOneRegionAndSerpensTwo) {
  const Limits limits = limitsOf(loadedTable());
  const std::size_t columns = limits.ra.size() - 1;  // up to 24 h
  const std::size_t bands = limits.dec.size() - 1;   // up to +90
  ASSERT_EQ(limits.dec.front(), -90.0f);
  ASSERT_EQ(limits.dec.back(), 90.0f);

  std::vector<std::string> cell(columns * bands);
  for (std::size_t b = 0; b < bands; ++b) {
    for (std::size_t c = 0; c < columns; ++c) {
      const int row = convertedSearch(limits.rows, limits.ra[c], limits.dec[b]);
      ASSERT_GE(row, 2) << "ra " << limits.ra[c] << " dec " << limits.dec[b];
      cell[b * columns + c] = std::string(sliceText(boundaryRow(loadedTable(), row), 29, 3));
    }
  }

  std::map<std::string, int> regions;
  std::vector<bool> seen(cell.size(), false);
  for (std::size_t start = 0; start < cell.size(); ++start) {
    if (seen[start]) continue;
    ++regions[cell[start]];
    std::vector<std::size_t> pending = {start};
    seen[start] = true;
    while (!pending.empty()) {
      const std::size_t at = pending.back();
      pending.pop_back();
      const std::size_t b = at / columns;
      const std::size_t c = at % columns;
      std::vector<std::size_t> neighbours = {b * columns + (c + 1) % columns,
                                             b * columns + (c + columns - 1) % columns};
      if (b > 0) neighbours.push_back(at - columns);
      if (b + 1 < bands) neighbours.push_back(at + columns);
      for (const std::size_t next : neighbours) {
        if (!seen[next] && cell[next] == cell[at]) {
          seen[next] = true;
          pending.push_back(next);
        }
      }
    }
  }

  EXPECT_EQ(regions.size(), 88u);
  for (const auto& [abbreviation, count] : regions) EXPECT_EQ(count, abbreviation == "Ser" ? 2 : 1) << abbreviation;
}

}  // namespace
}  // namespace skymarks
