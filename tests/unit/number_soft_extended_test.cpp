// SPDX-License-Identifier: MIT
// The software extended format against the hardware one, operation by
// operation, where long double is the 64-bit-significand format (x86-64);
// elsewhere the test is skipped. (The whole conversion runs on the software
// format in a build with -DCMAKE_CXX_FLAGS=-DSKYMARKS_SOFT_EXTENDED.)

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "failure.h"
#include "splitmix.h"
#include "text/bit_cast.h"
#include "text/number.h"

namespace skymarks {
namespace {

#if LDBL_MANT_DIG == 64

// A value on the extended grid in both forms.
struct Pair {
  SoftExtended soft;
  long double hard;
};

// Both forms start from the same integer and exponent. The conversion to long double is exact, so
// ldexp rounds at most once, and only in the subnormal range; the sign can wait because rounding
// to nearest is symmetric.
Pair pairOf(bool negative, std::uint64_t significand, int exponent) {
  const long double magnitude = std::ldexp(static_cast<long double>(significand), exponent);
  return {roundSoftExtended(negative, 0, significand, false, exponent), negative ? -magnitude : magnitude};
}

Pair randomPair(Random& rnd) {
  // The top bit is set, so that the exponent chosen below fixes the size of the value.
  std::uint64_t significand = rnd.next() | std::uint64_t{1} << 63;
  if (rnd.chance(4)) significand &= ~std::uint64_t{0} << rnd.between(1, 63);                     // few bits
  // Gives 2^64 - 1, 2^64 - 2 or 2^63 - 1. The last has its top bit clear, so pairOf also meets a
  // significand that is not normalised.
  if (rnd.chance(8)) significand = ~std::uint64_t{0} >> rnd.between(0, 1) << rnd.between(0, 1);  // many ones
  int exponent;
  switch (rnd.between(0, 5)) {
    case 0:
      // The lower end puts the top bit at 2^(63 - 16508) = 2^-16445, the least subnormal value.
      exponent = rnd.between(-16445 - 63, -16300);
      break;  // subnormal and small
    case 1:
      // The significand is below 2^64, so at 2^16320 the operand stays below 2^16384 and is
      // finite, while sums and products can overflow.
      exponent = rnd.between(16200, 16320);
      break;  // near the top
    case 2:
      exponent = rnd.between(-16445, 16320);
      break;
    default:
      exponent = rnd.between(-230, 100);
      break;  // the 32-bit range
  }
  if (rnd.chance(30)) return {SoftExtended(0), 0.0L};
  return pairOf(rnd.chance(2), significand, exponent);
}

ExtendedParts softParts(const SoftExtended& v) {
  // The other kinds get zeros in both number fields, as in hardParts, so leftover contents cannot
  // make equal values differ.
  if (v.kind != ExtendedKind::finite) return {v.kind, v.negative, 0, 0};
  return {ExtendedKind::finite, v.negative, v.significand, v.exponent};
}

ExtendedParts hardParts(long double v) {
  // The sign of a NaN is dropped. 0 / 0 occurs among the random pairs, and same accepts any NaN
  // for any other.
  if (std::isnan(v)) return {ExtendedKind::notANumber, false, 0, 0};
  if (std::isinf(v)) return {ExtendedKind::infinite, std::signbit(v), 0, 0};
  if (v == 0) return {ExtendedKind::zero, std::signbit(v), 0, 0};
  int e = 0;
  // f lies in [0.5, 1), so scaling by 2^64 gives a whole number with its top bit set, also for
  // subnormal values: the same form that softParts is compared in.
  const long double f = std::frexp(std::fabs(v), &e);
  return {ExtendedKind::finite, std::signbit(v), static_cast<std::uint64_t>(std::ldexp(f, 64)), e - 64};
}

std::string shown(const ExtendedParts& p) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "kind %d %s0x%016llX p%d", static_cast<int>(p.kind), p.negative ? "-" : "+",
                static_cast<unsigned long long>(p.significand), p.exponent);
  return buffer;
}

bool same(const SoftExtended& soft, long double hard) {
  const ExtendedParts a = softParts(soft), b = hardParts(hard);
  if (a.kind == ExtendedKind::notANumber) return b.kind == ExtendedKind::notANumber;
  return a.kind == b.kind && a.negative == b.negative && a.significand == b.significand && a.exponent == b.exponent;
}

// 0 means that no Failure was thrown. Exceptions of other types pass through and fail the test.
int failureOf(auto operation) {
  try {
    operation();
  } catch (const Failure& f) {
    return f.number;
  }
  return 0;
}

TEST(SoftExtended, ArithmeticRoundsLikeTheHardwareFormat) {
  Random rnd{7};
  for (int n = 0; n < 200000; ++n) {
    Pair a = randomPair(rnd);
    Pair b = randomPair(rnd);
    if (rnd.chance(6)) {  // close exponents: cancellation and carries
      const ExtendedParts pa = softParts(a.soft);
      if (pa.kind == ExtendedKind::finite) {
        b = pairOf(rnd.chance(2), rnd.next() | std::uint64_t{1} << 63, pa.exponent + rnd.between(-2, 2));
      }
    }
    // Taken only after b may have been replaced, so that the messages show the operands really
    // used.
    const ExtendedParts pa = softParts(a.soft), pb = softParts(b.soft);
    // Checks the operand first; otherwise a fault in building it would be reported as one of the
    // sum.
    ASSERT_TRUE(same(a.soft, a.hard)) << shown(pa);
    const auto where = [&] { return shown(pa) + " and " + shown(pb); };
    ASSERT_TRUE(same(a.soft + b.soft, a.hard + b.hard)) << "sum of " << where();
    ASSERT_TRUE(same(a.soft - b.soft, a.hard - b.hard)) << "difference of " << where();
    ASSERT_TRUE(same(a.soft * b.soft, a.hard * b.hard)) << "product of " << where();
    ASSERT_TRUE(same(a.soft / b.soft, a.hard / b.hard)) << "quotient of " << where();
    ASSERT_TRUE(same(-a.soft, -a.hard)) << where();
    ASSERT_EQ(a.soft < b.soft, a.hard < b.hard) << where();
    ASSERT_EQ(a.soft == b.soft, a.hard == b.hard) << where();
    ASSERT_EQ(a.soft > b.soft, a.hard > b.hard) << where();
    // Storing, against the hardware conversion.
    const int softFailure = failureOf([&] { softToSingle(a.soft); });
    // The hardware conversion turns a value that is too large into infinity, where softToSingle
    // reports failure 6, so the two are matched through isinf.
    const float hard = static_cast<float>(a.hard);
    if (std::isinf(hard)) {
      ASSERT_EQ(softFailure, failure::overflow) << where();
    } else {
      ASSERT_EQ(softFailure, 0) << where();
      ASSERT_EQ(bitCast<std::uint32_t>(softToSingle(a.soft)), bitCast<std::uint32_t>(hard)) << where();
    }
  }
}

// 2^(e+63) - (2^63 + 1) x 2^(e-65) lies just below the middle of two
// neighbours: the bit of b below the working bits decides the rounding.
TEST(SoftExtended, DifferenceJustBelowAHalfStep) {
  for (const int e : {-16000, -200, -1, 0, 5, 16000}) {
    for (const bool negative : {false, true}) {
      // Below a the neighbours are 2^(e-1) apart, so the middle is a - 2^(e-2). b is 2^(e-2) +
      // 2^(e-65). Without that last bit the difference would be a tie and round to a, whose
      // significand is even; with it, it must round to a - 2^(e-1).
      const Pair a = pairOf(negative, std::uint64_t{1} << 63, e);
      const Pair b = pairOf(negative, (std::uint64_t{1} << 63) + 1, e - 65);
      EXPECT_TRUE(same(a.soft - b.soft, a.hard - b.hard)) << e;
      EXPECT_TRUE(same(a.soft + -b.soft, a.hard + -b.hard)) << e;
      EXPECT_TRUE(same(-b.soft + a.soft, -b.hard + a.hard)) << e;
      EXPECT_TRUE(same(b.soft - a.soft, b.hard - a.hard)) << e;
    }
  }
}

TEST(SoftExtended, ConversionsMatchTheHardwareFormat) {
  Random rnd{11};
  for (int n = 0; n < 100000; ++n) {
    // Whole numbers near the 16-bit range, with fractions down to ties.
    const Pair v = pairOf(rnd.chance(2), rnd.next() | std::uint64_t{1} << 63, rnd.between(-80, -46));
    // The range is tested after rounding, ties to even: 32767.5 becomes 32768 and must fail, while
    // -32768.5 becomes -32768 and is accepted.
    const long double rounded = std::nearbyint(v.hard);
    const int softFailure = failureOf([&] { softToWholeNumber(v.soft); });
    if (rounded < -32768 || rounded > 32767) {
      ASSERT_EQ(softFailure, failure::overflow) << shown(softParts(v.soft));
    } else {
      ASSERT_EQ(softFailure, 0);
      ASSERT_EQ(softToWholeNumber(v.soft), static_cast<int>(rounded)) << shown(softParts(v.soft));
    }
    // Random bits cover subnormals, infinities and NaN too. NaN is let through by the isnan test,
    // without a comparison.
    const float f = bitCast<float>(static_cast<std::uint32_t>(rnd.next()));
    ASSERT_TRUE(same(static_cast<SoftExtended>(f), static_cast<long double>(f)) || std::isnan(f));
    const double d = bitCast<double>(rnd.next());
    ASSERT_TRUE(same(static_cast<SoftExtended>(d), static_cast<long double>(d)) || std::isnan(d));
    // The random shift spreads the magnitudes; at 63 only 0 and -1 are left.
    const std::int64_t i = static_cast<std::int64_t>(rnd.next()) >> rnd.between(0, 63);
    ASSERT_TRUE(same(static_cast<SoftExtended>(i), static_cast<long double>(i)));
  }
  // INT64_MIN has no positive counterpart in its type, and UINT64_MAX fills all 64 bits of the
  // significand, so random values would hardly reach either.
  ASSERT_TRUE(same(static_cast<SoftExtended>(INT64_MIN), static_cast<long double>(INT64_MIN)));
  ASSERT_TRUE(same(static_cast<SoftExtended>(UINT64_MAX), static_cast<long double>(UINT64_MAX)));
}

#else

TEST(SoftExtended, ArithmeticRoundsLikeTheHardwareFormat) {
  GTEST_SKIP() << "needs a 64-bit-significand long double to compare with";
}

#endif

}  // namespace
}  // namespace skymarks
