// SPDX-License-Identifier: MIT
// The extended format in hardware needs the x87 unit set to round to 64-bit
// significands. Linux starts every thread that way; Windows starts threads with
// 53 bits, and only the C runtime's start-up sets 64 on the main thread. The
// conversions run on the main thread: this checks its setting, and that the
// arithmetic really keeps 64 bits.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "text/number.h"  // SKYMARKS_SOFT_EXTENDED

namespace skymarks {
namespace {

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
TEST(ExtendedPrecision, MainThreadRoundsTo64BitSignificands) {
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  const int precision = (control >> 8) & 3;  // 0: 24 bits, 2: 53 bits, 3: 64 bits
  EXPECT_EQ(precision, 3) << "x87 control word 0x" << std::hex << control;
}
#endif

TEST(ExtendedPrecision, ArithmeticKeeps64Bits) {
#if defined(SKYMARKS_SOFT_EXTENDED)
  GTEST_SKIP() << "the extended format is computed in software in this build";
#else
  static_assert(LDBL_MANT_DIG == 64);
  // 1 + 2^-63 needs all 64 bits of the significand: at 53 bits the sum is 1,
  // and the square, 1 + 2^-62 + 2^-126, is 1 instead of 1 + 2^-62.
  volatile long double one = 1;
  volatile long double small = std::ldexp(1.0L, -63);
  EXPECT_NE(one + small, one);
  volatile long double factor = one + small;
  EXPECT_EQ(factor * factor, one + 2 * small);
#endif
}

}  // namespace
}  // namespace skymarks
