// SPDX-License-Identifier: MIT
// The work the conversion loop does for one line besides writing it: the
// field tests, the position's two numbers, the lookup, the writes into the
// line; and reading the lines out of a catalog's bytes, as the loop reads them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "catalog/line_reader.h"
#include "catalog/name_field.h"
#include "failure.h"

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
  const ConstellationLookup lookup = makeConstellationLookup(table, boundaryEquinox());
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

// A catalog's bytes in memory, handed out as a file gives them.
class MemoryCatalog final : public ByteSource {
 public:
  explicit MemoryCatalog(const std::string& bytes) : bytes_(bytes) {}
  size_t readBytes(char* buffer, size_t size) override {
    const size_t take = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, take);
    at_ += take;
    return take;
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

// Reads a catalog of 1,000,000 lines ended by `lineEnd`, in the program's
// 65,536-byte blocks, as the conversion loop reads it: the lines the block
// holds whole, then the end test and a read from the file. Reported per line.
void readLines(benchmark::State& state, const char* lineEnd) {
  constexpr size_t lineCount = 1000000;
  std::string bytes;
  for (const CatalogLine& line : randomLines(lineCount)) bytes.append(line).append(lineEnd);
  for (auto _ : state) {
    MemoryCatalog file(bytes);
    LineReader reader;
    startLineReader(reader, file, 65536);
    size_t lines = 0;
    try {
      for (;;) {
        LineInBlock line;
        if (!takeLineInBlock(reader, line)) {
          if (readerAtEnd(reader)) break;
          line = readLine(reader);
        }
        benchmark::DoNotOptimize(line.data());
        ++lines;
      }
    } catch (const Failure&) {
    }
    if (lines != lineCount) {
      state.SkipWithError("the lines read are not the lines written");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lineCount));
}
BENCHMARK_CAPTURE(readLines, crLf, "\r\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readLines, lfAlone, "\n")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
