// SPDX-License-Identifier: MIT
// The readings of a catalog line's position texts, each reading both numbers
// of a line (columns 60-68 and 70-78) as the lookup stores them:
//  - singleAt, as the lookup reads them: 16 bytes at a time where it can,
//  - the quick one-pass reading of the sliced columns (parseNumber),
//  - the careful reading step by step (parseNumberReference),
// and the careful reading of texts that only it reads (an exponent).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "constellation/position_columns.h"
#include "text/number.h"

namespace {

using namespace skymarks;

constexpr std::size_t lineCount = 4096;  // a power of two

// Lines holding random positions over the sphere in columns 60-68 and 70-78,
// written as catalogs write them.
const std::vector<Text>& catalogLines() {
  static const std::vector<Text> lines = [] {
    std::mt19937 random(1875);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Text> result;
    for (std::size_t i = 0; i < lineCount; ++i) {
      const double ra = 24.0 * unit(random);
      const double dec = std::asin(2.0 * unit(random) - 1.0) * 180.0 / std::numbers::pi;
      char columns[32];
      std::snprintf(columns, sizeof columns, "%9.6f %9.5f", ra, dec);
      result.push_back(Text(59, ' ') + columns);
    }
    return result;
  }();
  return lines;
}

template <class Reading>
void readPositions(benchmark::State& state, Reading reading) {
  const std::vector<Text>& lines = catalogLines();
  std::size_t i = 0;
  for (auto _ : state) {
    const Text& line = lines[i++ & (lineCount - 1)];
    benchmark::DoNotOptimize(reading(line, rightAscensionColumn, rightAscensionWidth));
    benchmark::DoNotOptimize(reading(line, declinationColumn, declinationWidth));
  }
}

void positionsBySingleAt(benchmark::State& state) {
  readPositions(state, [](TextView line, int start, int length) { return singleAt(line, start, length); });
}
BENCHMARK(positionsBySingleAt);

void positionsByTheQuickReading(benchmark::State& state) {
  readPositions(state, [](TextView line, int start, int length) {
    return toSingle(parseNumber(sliceText(line, start, length)));
  });
}
BENCHMARK(positionsByTheQuickReading);

void positionsByTheCarefulReading(benchmark::State& state) {
  readPositions(state, [](TextView line, int start, int length) {
    return toSingle(parseNumberReference(sliceText(line, start, length)));
  });
}
BENCHMARK(positionsByTheCarefulReading);

// Texts with an exponent, which only the careful reading reads.
void exponentsByTheCarefulReading(benchmark::State& state) {
  const char* const texts[] = {"1.5E3", "-2.25d-4", "6.02E23", "1E-7", "3.3E+12", "12345E-3", "9.9e1", "4D0"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(toSingle(parseNumber(texts[i++ & 7])));
}
BENCHMARK(exponentsByTheCarefulReading);

}  // namespace

BENCHMARK_MAIN();
