// SPDX-License-Identifier: MIT
// A small random generator for generated test inputs: splitmix64, so the same
// seed gives the same sequence on every platform.
#pragma once

#include <cstdint>

namespace skymarks {

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int oneIn) { return below(oneIn) == 0; }
};

}  // namespace skymarks
