// SPDX-License-Identifier: MIT
// The work the conversion loop does for one line besides reading and writing
// it: the field tests, the position's two numbers, the lookup, the writes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "catalog/name_field.h"

namespace {

using namespace skymarks;

std::vector<CatalogLine> randomLines(size_t count) {
  std::mt19937_64 rng(1875);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<CatalogLine> lines;
  for (size_t i = 0; i < count; ++i) {
    const double ra = 24 * unit(rng);
    const double dec = std::asin(2 * unit(rng) - 1) * 180 / M_PI;
    char position[32];
    std::snprintf(position, sizeof position, "%9.4f %9.4f", ra, dec);
    lines.push_back(std::string(59, 'N') + position + "  4.20");
  }
  return lines;
}

// Field 1 written with the full name under `overwritePrefix`, in place, as
// the conversion loop writes it into the line it has read: empty writes every
// line (each time again); 12 blanks writes none of these lines, so it
// measures the tests.
void convertLines(benchmark::State& state, const char* overwritePrefix) {
  BoundaryTable table;
  loadBoundaryTable(table);
  ConstellationLookup lookup = makeConstellationLookup(table);
  ConversionOptions options;
  options.fieldColumn = 1;
  options.nameWidth = 12;
  options.overwritePrefix = overwritePrefix;
  std::vector<CatalogLine> lines = randomLines(4096);
  size_t i = 0;
  for (auto _ : state) {
    CatalogLine& line = lines[i++ & 4095];
    writeNameField(LineInBlock(line.data(), line.size()), options, lookup);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK_CAPTURE(convertLines, updateEveryLine, "");
BENCHMARK_CAPTURE(convertLines, copyEveryLine, "            ");

}  // namespace

BENCHMARK_MAIN();
