// SPDX-License-Identifier: MIT
// One constellation lookup on random sky positions: the top-down search that
// converts each visited row's limits from its text, the same search over
// limits converted once, the index, and the whole lookup of a catalog line
// (position columns parsed, index searched, the row's names handed on), also
// with the position precessed from J2000.0 first.
//
// The ...OneAfterAnother entries pick each position by the answer for the one
// before, so lookups cannot overlap: they measure the delay of one lookup, as
// the conversion meets it (a line's lookup, then its write, then the next
// line), where the others measure how many lookups the processor can run at
// once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "constellation/boundary_search.h"
#include "constellation/boundary_table.h"
#include "constellation/lookup.h"
#include "reference_search.h"

namespace {

using namespace skymarks;

struct Position {
  float ra;
  float dec;
};

constexpr std::size_t positionCount = 4096;  // a power of two

// Uniform over the sphere: right ascension uniform, sine of declination uniform.
const std::vector<Position>& skyPositions() {
  static const std::vector<Position> positions = [] {
    std::mt19937 random(1875);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Position> result;
    for (std::size_t i = 0; i < positionCount; ++i) {
      const double ra = 24.0 * unit(random);
      const double dec = std::asin(2.0 * unit(random) - 1.0) * 180.0 / std::numbers::pi;
      result.push_back({static_cast<float>(ra), static_cast<float>(dec)});
    }
    return result;
  }();
  return positions;
}

const BoundaryTable& loadedTable() {
  static const BoundaryTable table = [] {
    BoundaryTable t;
    loadBoundaryTable(t);
    return t;
  }();
  return table;
}

void referenceSearchParsingRows(benchmark::State& state) {
  const BoundaryTable& table = loadedTable();
  const std::vector<Position>& positions = skyPositions();
  std::size_t i = 0;
  for (auto _ : state) {
    const Position& p = positions[i++ & (positionCount - 1)];
    benchmark::DoNotOptimize(referenceSearch(table, p.ra, p.dec));
  }
}
BENCHMARK(referenceSearchParsingRows);

void searchLimitsConvertedOnce(benchmark::State& state) {
  const TableLimits limits = tableLimits(loadedTable());
  const std::vector<Position>& positions = skyPositions();
  std::size_t i = 0;
  for (auto _ : state) {
    const Position& p = positions[i++ & (positionCount - 1)];
    benchmark::DoNotOptimize(convertedSearch(limits, p.ra, p.dec));
  }
}
BENCHMARK(searchLimitsConvertedOnce);

void searchIndex(benchmark::State& state) {
  const BoundaryIndex index = buildBoundaryIndex(tableLimits(loadedTable()));
  const std::vector<Position>& positions = skyPositions();
  std::size_t i = 0;
  for (auto _ : state) {
    const Position& p = positions[i++ & (positionCount - 1)];
    benchmark::DoNotOptimize(indexSearch(index, p.ra, p.dec));
  }
}
BENCHMARK(searchIndex);

void searchIndexOneAfterAnother(benchmark::State& state) {
  const BoundaryIndex index = buildBoundaryIndex(tableLimits(loadedTable()));
  const std::vector<Position>& positions = skyPositions();
  std::size_t i = 0;
  for (auto _ : state) {
    const Position& p = positions[i & (positionCount - 1)];
    i += 1 + static_cast<std::size_t>(indexSearch(index, p.ra, p.dec) & 1);
  }
  benchmark::DoNotOptimize(i);
}
BENCHMARK(searchIndexOneAfterAnother);

// Catalog lines holding the positions in columns 60-68 and 70-78.
std::vector<Text> catalogLines() {
  std::vector<Text> lines;
  for (const Position& p : skyPositions()) {
    char columns[32];
    std::snprintf(columns, sizeof columns, "%9.6f %9.5f", static_cast<double>(p.ra), static_cast<double>(p.dec));
    lines.push_back(Text(59, ' ') + columns);
  }
  return lines;
}

// The whole lookup of each line, for a catalog of `equinox`.
void lookUpCatalogLine(benchmark::State& state, const char* equinox) {
  const ConstellationLookup lookup = makeConstellationLookup(loadedTable(), *parseEquinox(equinox));
  const std::vector<Text> lines = catalogLines();
  std::size_t i = 0;
  for (auto _ : state) {
    const Constellation found = lookUpConstellation(lookup, lines[i++ & (positionCount - 1)]);
    benchmark::DoNotOptimize(found.name.data());
  }
}
BENCHMARK_CAPTURE(lookUpCatalogLine, atB1875, "B1875");
BENCHMARK_CAPTURE(lookUpCatalogLine, precessedFromJ2000, "J2000");

void lookUpCatalogLineOneAfterAnother(benchmark::State& state, const char* equinox) {
  const ConstellationLookup lookup = makeConstellationLookup(loadedTable(), *parseEquinox(equinox));
  const std::vector<Text> lines = catalogLines();
  std::size_t i = 0;
  for (auto _ : state) {
    const Constellation found = lookUpConstellation(lookup, lines[i & (positionCount - 1)]);
    i += 1 + static_cast<std::size_t>(found.abbreviation[1] & 1);
  }
  benchmark::DoNotOptimize(i);
}
BENCHMARK_CAPTURE(lookUpCatalogLineOneAfterAnother, atB1875, "B1875");
BENCHMARK_CAPTURE(lookUpCatalogLineOneAfterAnother, precessedFromJ2000, "J2000");

void buildIndex(benchmark::State& state) {
  const TableLimits limits = tableLimits(loadedTable());
  for (auto _ : state) benchmark::DoNotOptimize(buildBoundaryIndex(limits));
}
BENCHMARK(buildIndex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
