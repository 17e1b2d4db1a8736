// SPDX-License-Identifier: MIT
// The index and the search over limits converted once must return exactly the
// row that the top-down search over the row texts returns, for every pair of
// singles.
#include "constellation/boundary_search.h"
#include "loaded_table.h"
#include "reference_search.h"
#include "text/bit_cast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace skymarks {
namespace {

const TableLimits& loadedLimits() {
  static const TableLimits limits = tableLimits(loadedTable());
  return limits;
}

const BoundaryIndex& loadedIndex() {
  static const BoundaryIndex index = buildBoundaryIndex(loadedLimits());
  return index;
}

constexpr float inf = std::numeric_limits<float>::infinity();

// Values no row limit comes near but a position can hold.
const std::vector<float> oddValues = {
    0.0f,
    -0.0f,
    inf,
    -inf,
    std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::max(),
    -std::numeric_limits<float>::max(),
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::denorm_min(),
    std::numeric_limits<float>::min(),
    1.7014118e38f,
    1e30f,
    -1e30f,
};

// Every limit as a single, the singles on either side, and the odd values.
std::vector<float> limitProbes(bool rightAscension) {
  std::vector<float> values = oddValues;
  for (const RowLimits& row : loadedLimits()) {
    for (const float limit :
         rightAscension ? std::vector<float>{row.raLow, row.raHigh} : std::vector<float>{row.decLow}) {
      values.push_back(std::nextafter(limit, -inf));
      values.push_back(limit);
      values.push_back(std::nextafter(limit, inf));
    }
  }
  std::sort(values.begin(), values.end(),
            [](float a, float b) { return bitCast<std::uint32_t>(a) < bitCast<std::uint32_t>(b); });
  values.erase(std::unique(values.begin(), values.end(),
                           [](float a, float b) { return bitCast<std::uint32_t>(a) == bitCast<std::uint32_t>(b); }),
               values.end());
  return values;
}

TEST(BoundarySearch, ConvertedLimitsGiveTheRowsOfTheTextSearch) {
  // The text search converts up to 3 x 358 limits per position, so it is
  // compared on a sample: the odd values, each row's corners and the singles
  // just inside and outside them, and random positions in and around the sky.
  std::mt19937 random(358);
  std::uniform_real_distribution<float> ra(-1.0f, 25.0f);
  std::uniform_real_distribution<float> dec(-91.0f, 91.0f);
  std::vector<std::pair<float, float>> positions;
  for (const float a : oddValues)
    for (const float b : oddValues) positions.emplace_back(a, b);
  for (const RowLimits& row : loadedLimits()) {
    const float belowDec = std::nextafter(row.decLow, -inf);
    for (const float a : {std::nextafter(row.raLow, -inf), row.raLow, std::nextafter(row.raHigh, -inf), row.raHigh}) {
      positions.emplace_back(a, row.decLow);
      positions.emplace_back(a, belowDec);
    }
  }
  for (int i = 0; i < 3000; ++i) positions.emplace_back(ra(random), dec(random));
  int differences = 0;
  for (const auto& [a, d] : positions) {
    const int expected = referenceSearch(loadedTable(), a, d);
    if (convertedSearch(loadedLimits(), a, d) != expected && ++differences <= 10)
      ADD_FAILURE() << "ra " << a << " dec " << d << ": text search gives row " << expected;
  }
  EXPECT_EQ(differences, 0);
}

TEST(BoundarySearch, IndexAgreesAtEveryPairOfLimits) {
  const std::vector<float> ras = limitProbes(true);
  const std::vector<float> decs = limitProbes(false);
  int differences = 0;
  for (const float dec : decs) {
    for (const float ra : ras) {
      const int expected = convertedSearch(loadedLimits(), ra, dec);
      const int found = indexSearch(loadedIndex(), ra, dec);
      if (found != expected && ++differences <= 10)
        ADD_FAILURE() << "ra " << ra << " dec " << dec << ": index " << found << ", top-down " << expected;
    }
  }
  EXPECT_EQ(differences, 0);
}

// Random singles of four kinds: any bit pattern (NaN, infinities and
// subnormals included), positions in and around the sky, positions a few
// singles away from limits, and a sky coordinate paired with any bit pattern.
TEST(BoundarySearch, IndexAgreesOnMillionsOfRandomPositions) {
  std::mt19937 random(1875);
  std::vector<float> raLimits;
  std::vector<float> decLimits;
  for (const RowLimits& row : loadedLimits()) {
    raLimits.push_back(row.raLow);
    raLimits.push_back(row.raHigh);
    decLimits.push_back(row.decLow);
  }
  const auto anyBits = [&] { return bitCast<float>(static_cast<std::uint32_t>(random())); };
  const auto between = [&](float low, float high) {
    return low + (high - low) * static_cast<float>(random() >> 8) * 0x1p-24f;
  };
  const auto near = [&](const std::vector<float>& limits) {
    float value = limits[random() % limits.size()];
    const int steps = static_cast<int>(random() % 9) - 4;
    for (int i = 0; i < std::abs(steps); ++i) value = std::nextafter(value, steps < 0 ? -inf : inf);
    return value;
  };
  int differences = 0;
  for (int i = 0; i < 3'000'000; ++i) {
    float ra;
    float dec;
    switch (i % 4) {
      case 0:
        ra = anyBits();
        dec = anyBits();
        break;
      case 1:
        ra = between(-1.0f, 25.0f);
        dec = between(-91.0f, 91.0f);
        break;
      case 2:
        ra = near(raLimits);
        dec = near(decLimits);
        break;
      default:
        ra = between(-1.0f, 25.0f);
        dec = anyBits();
        if (random() % 2 == 0) std::swap(ra, dec);
    }
    const int expected = convertedSearch(loadedLimits(), ra, dec);
    const int found = indexSearch(loadedIndex(), ra, dec);
    if (found != expected && ++differences <= 10)
      ADD_FAILURE() << "ra " << ra << " dec " << dec << ": index " << found << ", top-down " << expected;
  }
  EXPECT_EQ(differences, 0);
}

// A small table of its own shows the index keeps the search order: the
// first row that claims wins even where a later row with a higher
// declination limit, or an overlapping row of the same limit, also claims.
TEST(BoundarySearch, IndexKeepsTheFirstClaimingRowOfAnyTable) {
  TableLimits limits{};
  for (RowLimits& row : limits) row = {30.0f, 31.0f, 100.0f};  // claims nothing in the sky
  limits[0] = {2.0f, 5.0f, 10.0f};
  limits[1] = {0.0f, 24.0f, 20.0f};  // above row 1 in declination, found only where row 1 does not claim
  limits[2] = {4.0f, 8.0f, 10.0f};   // overlaps row 1
  limits[3] = {0.0f, 24.0f, -90.0f};
  const BoundaryIndex index = buildBoundaryIndex(limits);
  const struct {
    float ra, dec;
    int row;
  } cases[] = {
      {2.0f, 10.0f, 1}, {4.5f, 25.0f, 1}, {1.0f, 25.0f, 2},   {5.0f, 10.0f, 3},   {4.0f, 10.0f, 1},
      {8.0f, 10.0f, 4}, {1.0f, 9.0f, 4},  {12.0f, -90.0f, 4}, {12.0f, -91.0f, 0}, {24.0f, 30.0f, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convertedSearch(limits, c.ra, c.dec), c.row) << c.ra << " " << c.dec;
    EXPECT_EQ(indexSearch(index, c.ra, c.dec), c.row) << c.ra << " " << c.dec;
  }
}

// Tables of random strips: up to 716 distinct right-ascension limits, spread
// over the day or crowded into a few minutes of it, so that the index
// searches them in buckets or, where a bucket would hold more than a block,
// in three levels, and the declinations in buckets, two levels or one.
TEST(BoundarySearch, IndexAgreesOnRandomTablesOfAnySize) {
  std::mt19937 random(1987);
  std::uniform_real_distribution<float> hours(0.0f, 24.0f);
  std::uniform_real_distribution<float> degrees(-90.0f, 90.0f);
  for (const int distinctDeclinations : {1, 2, 15, 200, 358, -358}) {
    const float crowded = distinctDeclinations < 0 ? 0.01f : 1.0f;
    TableLimits limits{};
    for (std::size_t i = 0; i < limits.size(); ++i) {
      const float a = i == 0 ? 24.0f : hours(random) * crowded;
      const float b = hours(random) * crowded;
      limits[i] = {std::min(a, b), std::max(a, b),
                   static_cast<float>(static_cast<int>(i) % std::abs(distinctDeclinations)) * crowded - 90.0f};
    }
    if (distinctDeclinations == 2) {
      // 17 declination limits in the lowest bucket, one more than a block,
      // each row's strip of its own, and the rest in two levels.
      for (std::size_t i = 0; i < limits.size(); ++i) {
        if (i < 17) {
          limits[i] = {static_cast<float>(i), static_cast<float>(i + 1), -90.0f + static_cast<float>(i) * 1e-4f};
        } else {
          limits[i].decLow = -80.0f + static_cast<float>(i % 100);
        }
      }
    }
    const BoundaryIndex index = buildBoundaryIndex(limits);
    for (int n = 0; n < 20000; ++n) {
      const RowLimits& row = limits[static_cast<std::size_t>(n) % limits.size()];
      // At a row's limits, just inside its corner, anywhere.
      float ra = n % 10 == 0 ? row.raHigh : n % 10 == 2 ? (row.raLow + row.raHigh) / 2 : hours(random);
      float dec = n % 10 == 1 ? row.decLow : n % 10 == 2 ? std::nextafter(row.decLow, 100.0f) : degrees(random) * 1.05f;
      if (n % 1000 == 3) ra = inf;
      if (n % 1000 == 4) dec = inf;
      if (n % 1000 == 5) dec = std::numeric_limits<float>::quiet_NaN();
      ASSERT_EQ(indexSearch(index, ra, dec), convertedSearch(limits, ra, dec)) << ra << " " << dec;
    }
  }
}

}  // namespace
}  // namespace skymarks
