// SPDX-License-Identifier: MIT
// One position rotated from J2000.0 to B1875.0 (rotatePosition, whose sines,
// cosines and arctangents come from small tables and short series) against
// the same rotation made with the library's functions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "constellation/precession.h"

namespace {

using namespace skymarks;

constexpr std::size_t positionCount = 4096;  // a power of two

const std::vector<DoublePosition>& skyPositions() {
  static const std::vector<DoublePosition> positions = [] {
    std::mt19937 random(1875);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<DoublePosition> result;
    for (std::size_t i = 0; i < positionCount; ++i) {
      const float ra = static_cast<float>(24.0 * unit(random));
      const float dec = static_cast<float>(std::asin(2.0 * unit(random) - 1.0) * 180.0 / std::numbers::pi);
      result.push_back({ra < 24.0f ? ra : 0.0f, dec});
    }
    return result;
  }();
  return positions;
}

// The rotation as the textbook writes it.
DoublePosition rotateWithLibrary(const RotationMatrix& m, DoublePosition p) {
  const double ra = p.ra * (std::numbers::pi / 12), dec = p.dec * (std::numbers::pi / 180);
  const double v[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  double hours = std::atan2(r[1], r[0]) * (12 / std::numbers::pi);
  if (hours < 0) hours += 24;
  return {hours, std::asin(r[2]) * (180 / std::numbers::pi)};
}

template <class Rotation>
void rotate(benchmark::State& state, Rotation rotation) {
  const RotationMatrix m = precessionMatrix(2451545.0, 2405889.258550475);  // J2000.0 to B1875.0
  const std::vector<DoublePosition>& positions = skyPositions();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rotation(m, positions[i++ & (positionCount - 1)]));
}

void rotateByTheSeries(benchmark::State& state) { rotate(state, rotatePosition); }
BENCHMARK(rotateByTheSeries);

void rotateByTheLibrary(benchmark::State& state) { rotate(state, rotateWithLibrary); }
BENCHMARK(rotateByTheLibrary);

}  // namespace

BENCHMARK_MAIN();
