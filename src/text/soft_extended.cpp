// SPDX-License-Identifier: MIT
// The software extended format (see soft_extended.h).
#include "text/soft_extended.h"

#include "text/bit_cast.h"

#include <algorithm>
#include <cmath>

#include "failure.h"

namespace skymarks {

namespace {

// The extended grid: the least subnormal step is 2^-16445; the largest finite
// value is (2^64 - 1) x 2^16320.
constexpr int leastExponent = -16445;
constexpr int greatestExponent = 16320;

// The default members already describe a zero, so only the sign needs setting. Zeros keep their
// sign because operator+ and the conversion to float both read it.
SoftExtended zeroOf(bool negative) {
  SoftExtended e;
  e.negative = negative;
  return e;
}

SoftExtended infinityOf(bool negative) {
  SoftExtended e;
  e.kind = ExtendedKind::infinite;
  e.negative = negative;
  return e;
}

SoftExtended notANumber() {
  SoftExtended e;
  e.kind = ExtendedKind::notANumber;
  return e;
}

// 128-bit unsigned helpers, hi:lo.
struct Wide {
  std::uint64_t hi = 0, lo = 0;
};

// Each range has its own branch because shifting a 64-bit word by 64 or more is undefined: n = 0
// would need hi << 64, and n = 64 moves hi whole into lo.
Wide shiftRight(Wide w, int n) {  // 0 <= n
  if (n == 0) return w;
  if (n >= 128) return {};
  if (n >= 64) return {0, w.hi >> (n - 64)};
  return {w.hi >> n, (w.lo >> n) | (w.hi << (64 - n))};
}

// Tells whether shiftRight by the same n would lose anything. Shifting left pushes the bits from n
// upwards out of the word, leaving the low n to test; n = 64 skips the shift of hi, which would be
// by 64.
bool lowBitsNonZero(Wide w, int n) {  // any of the bits 0 .. n-1
  if (n <= 0) return false;
  if (n >= 128) return w.hi != 0 || w.lo != 0;
  if (n >= 64) return w.lo != 0 || (n > 64 && (w.hi << (128 - n)) != 0);
  return (w.lo << (64 - n)) != 0;
}

// n must lie in 0 .. 127; callers check the upper bound first.
bool bitAt(Wide w, int n) { return n < 64 ? ((w.lo >> n) & 1) != 0 : ((w.hi >> (n - 64)) & 1) != 0; }

// Full 128-bit product from four 32 x 32 bit products. The middle column adds three values below
// 2^32, so it cannot overflow, and its upper half is the carry into hi. For a = b = 2^64 - 1 the
// middle is 2^32, giving hi = 2^64 - 2 and lo = 1.
Wide product(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFU, a1 = a >> 32, b0 = b & 0xFFFFFFFFU, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFU) + (p10 & 0xFFFFFFFFU);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFU)};
}

// Looking at the exponent first is right only because finite significands have their top bit set:
// a larger exponent then means a larger magnitude.
bool magnitudeBelow(const SoftExtended& a, const SoftExtended& b) {  // both finite
  return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

}  // namespace

SoftExtended SoftExtended::fromBinary(long double value) {
  if (std::isnan(value)) return notANumber();
  if (std::isinf(value)) return infinityOf(std::signbit(value));
  if (value == 0) return zeroOf(std::signbit(value));
  // frexp yields at least 0.5, so scaling by 2^64 sets the top bit that fromParts expects. For 1.0
  // it yields 0.5 and exponent 1, which become 2^63 x 2^-63.
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1), at most 64 bits
  return fromParts(std::signbit(value), static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64);
}

// Addition, multiplication and division all finish here, so each rounds just once. Example: hi =
// 1, lo = 1, exponent 0 has its top bit at 64, so one bit is dropped; that is a tie, and the even
// 2^63 stays. With sticky set it would become 2^63 + 1.
SoftExtended roundSoftExtended(bool negative, std::uint64_t hi, std::uint64_t lo, bool sticky, int exponent) {
  const Wide w{hi, lo};
  if (hi == 0 && lo == 0) return zeroOf(negative);  // a sticky bit alone lies below every step
  const int top = hi != 0 ? 127 - std::countl_zero(hi) : 63 - std::countl_zero(lo);
  int step = exponent + top - 63;  // exponent of the last significand bit kept
  // Below the normal range the step stops at the least one, so fewer than 64 bits are kept. This
  // is the gradual underflow.
  if (step < leastExponent) step = leastExponent;
  const int drop = step - exponent;
  std::uint64_t kept;
  bool roundUp = false;
  if (drop <= 0) {
    kept = lo << -drop;  // top <= 63 here: exact, anything sticky is below half a step
  } else {
    kept = shiftRight(w, drop).lo;
    // With more than 128 bits dropped, even the top bit lies below half a step, and bitAt would be
    // asked for a bit outside the window.
    const bool half = drop <= 128 && bitAt(w, drop - 1);
    const bool rest = lowBitsNonZero(w, drop - 1) || sticky;
    roundUp = half && (rest || (kept & 1) != 0);
  }
  if (roundUp) {
    // All 64 bits were ones and rounding up wrapped to zero. The true 2^64 is written as 2^63 with
    // the step one higher.
    if (++kept == 0) {
      kept = std::uint64_t{1} << 63;
      ++step;
    }
  }
  if (kept == 0) return zeroOf(negative);
  // A subnormal result has leading zeros here and is stored normalized, so its exponent may fall
  // below leastExponent: kept = 1 at step -16445 becomes 2^63 x 2^-16508.
  const int shift = std::countl_zero(kept);
  // Tested after rounding, because the carry above can lift the largest finite value past the
  // range.
  if (step > greatestExponent) return infinityOf(negative);
  return SoftExtended::fromParts(negative, kept << shift, step - shift);
}

SoftExtended operator-(const SoftExtended& value) {
  SoftExtended e = value;
  if (e.kind != ExtendedKind::notANumber) e.negative = !e.negative;
  return e;
}

SoftExtended operator+(const SoftExtended& left, const SoftExtended& right) {
  if (left.kind == ExtendedKind::notANumber || right.kind == ExtendedKind::notANumber) return notANumber();
  if (left.kind == ExtendedKind::infinite) {
    if (right.kind == ExtendedKind::infinite && right.negative != left.negative) return notANumber();
    return left;
  }
  if (right.kind == ExtendedKind::infinite) return right;
  if (left.kind == ExtendedKind::zero) {
    // Two zeros add up to a negative zero only when both are negative.
    if (right.kind == ExtendedKind::zero) return zeroOf(left.negative && right.negative);
    return right;
  }
  if (right.kind == ExtendedKind::zero) return left;

  // With the larger magnitude first, the distance is never negative, the subtraction cannot go
  // below zero, and the result takes the sign of a.
  const bool swap = magnitudeBelow(left, right);
  const SoftExtended& a = swap ? right : left;  // the larger magnitude
  const SoftExtended& b = swap ? left : right;
  const int distance = a.exponent - b.exponent;
  const Wide wa{a.significand, 0};
  const Wide wb = shiftRight(Wide{b.significand, 0}, distance);
  // Each significand starts in the high word, so nothing is lost up to a distance of 64. When bits
  // are lost, b is so small that a difference still has its top bit at 126 or 127, leaving ample
  // bits below the 64 kept for correct rounding.
  bool sticky = lowBitsNonZero(Wide{b.significand, 0}, distance);
  int exponent = a.exponent - 64;
  Wide r;
  if (a.negative == b.negative) {
    r.lo = wa.lo + wb.lo;
    r.hi = wa.hi + wb.hi + (r.lo < wa.lo ? 1 : 0);
    // For 1 + 1 both high words are 2^63 and the sum wraps to 0. Shifting right and restoring the
    // top bit gives 2^63 again with the exponent one higher. The bit shifted out must join the
    // sticky bit first.
    if (r.hi < wa.hi) {  // carried out of 128 bits
      sticky = sticky || (r.lo & 1) != 0;
      r = shiftRight(r, 1);
      r.hi |= std::uint64_t{1} << 63;
      ++exponent;
    }
  } else {
    // With bits of b below the window, b is a little more than wb: take one
    // more off and keep the sticky bit for the fraction left over.
    r.lo = wa.lo - wb.lo;
    r.hi = wa.hi - wb.hi - (wa.lo < wb.lo ? 1 : 0);
    if (sticky) {
      // Subtracts one from the 128-bit value: when lo was 0 it wraps to all ones and the borrow
      // comes from hi.
      if (r.lo-- == 0) --r.hi;
    }
    // Exact cancellation gives a positive zero whichever operand was negative.
    if (r.hi == 0 && r.lo == 0 && !sticky) return zeroOf(false);
  }
  return roundSoftExtended(a.negative, r.hi, r.lo, sticky, exponent);
}

SoftExtended operator-(const SoftExtended& left, const SoftExtended& right) { return left + -right; }

SoftExtended operator*(const SoftExtended& left, const SoftExtended& right) {
  const bool negative = left.negative != right.negative;
  if (left.kind == ExtendedKind::notANumber || right.kind == ExtendedKind::notANumber) return notANumber();
  if (left.kind == ExtendedKind::infinite || right.kind == ExtendedKind::infinite) {
    if (left.kind == ExtendedKind::zero || right.kind == ExtendedKind::zero) return notANumber();
    return infinityOf(negative);
  }
  if (left.kind == ExtendedKind::zero || right.kind == ExtendedKind::zero) return zeroOf(negative);
  // The product holds every bit, so no sticky bit is needed. Significands count as integers, so
  // the exponents simply add up.
  const Wide p = product(left.significand, right.significand);
  return roundSoftExtended(negative, p.hi, p.lo, false, left.exponent + right.exponent);
}

SoftExtended operator/(const SoftExtended& left, const SoftExtended& right) {
  const bool negative = left.negative != right.negative;
  if (left.kind == ExtendedKind::notANumber || right.kind == ExtendedKind::notANumber) return notANumber();
  if (left.kind == ExtendedKind::infinite) {
    return right.kind == ExtendedKind::infinite ? notANumber() : infinityOf(negative);
  }
  if (right.kind == ExtendedKind::infinite) return zeroOf(negative);
  // Dividing a nonzero value by zero gives a signed infinity and raises nothing here.
  if (right.kind == ExtendedKind::zero) return left.kind == ExtendedKind::zero ? notANumber() : infinityOf(negative);
  if (left.kind == ExtendedKind::zero) return zeroOf(negative);
  // 66 quotient bits of left / right x 2^65, one at a time; the remainder
  // tells whether anything is left below them.
  const std::uint64_t divisor = right.significand;
  std::uint64_t rest = left.significand;
  Wide q;
  // Both top bits are set, so the quotient lies between 1/2 and 2 and the first pass, which does
  // not shift, yields its units bit. The 66 bits thus hold at least 65 significant ones, enough
  // for the 64 kept and the half bit. After each pass rest is below divisor, so one subtraction
  // per pass is enough.
  for (int i = 0; i < 66; ++i) {
    bool carry = false;
    if (i > 0) {
      // Doubling the remainder can need a 65th bit. When it is set the divisor certainly fits, and
      // the wrapped subtraction still gives the right remainder.
      carry = (rest >> 63) != 0;
      rest <<= 1;
    }
    const bool bit = carry || rest >= divisor;
    if (bit) rest -= divisor;
    q.hi = (q.hi << 1) | (q.lo >> 63);
    q.lo = (q.lo << 1) | (bit ? 1 : 0);
  }
  return roundSoftExtended(negative, q.hi, q.lo, rest != 0, left.exponent - right.exponent - 65);
}

std::partial_ordering operator<=>(const SoftExtended& left, const SoftExtended& right) {
  if (left.kind == ExtendedKind::notANumber || right.kind == ExtendedKind::notANumber) {
    return std::partial_ordering::unordered;
  }
  // Both zeros map to 0, which makes them equivalent whatever their sign flag.
  const auto sign = [](const SoftExtended& e) { return e.kind == ExtendedKind::zero ? 0 : e.negative ? -1 : 1; };
  if (sign(left) != sign(right)) return sign(left) <=> sign(right);
  if (sign(left) == 0) return std::partial_ordering::equivalent;
  // Same sign, both nonzero: compare magnitudes, infinity above all.
  std::strong_ordering magnitude = std::strong_ordering::equal;
  if (left.kind == ExtendedKind::infinite || right.kind == ExtendedKind::infinite) {
    magnitude = (left.kind == ExtendedKind::infinite) <=> (right.kind == ExtendedKind::infinite);
  } else if (left.exponent != right.exponent) {
    magnitude = left.exponent <=> right.exponent;
  } else {
    magnitude = left.significand <=> right.significand;
  }
  // Among negatives the larger magnitude is the smaller value, so the order is reversed: -2
  // against -1 has the greater magnitude and compares less.
  return left.negative ? 0 <=> magnitude : magnitude <=> 0;
}

// An unordered result is not equal to 0, so a NaN differs even from itself.
bool operator==(const SoftExtended& left, const SoftExtended& right) { return (left <=> right) == 0; }

float softToSingle(const SoftExtended& value) {
  static_assert(std::numeric_limits<float>::is_iec559, "float is the IEEE 754 32-bit format");
  const std::uint32_t sign = value.negative ? 0x80000000U : 0U;
  if (value.kind == ExtendedKind::zero) return bitCast<float>(sign);
  if (value.kind != ExtendedKind::finite) throw Failure(failure::overflow);
  // Keep 24 bits, or fewer down in the subnormal range (least step 2^-149).
  const int top = value.exponent + 63;
  // For 1.0 top is 0 and step is -23, so drop is 40 and kept is 2^23.
  int step = std::max(top - 23, -149);
  const int drop = step - value.exponent;  // at least 40
  std::uint64_t kept = drop >= 64 ? 0 : value.significand >> drop;
  // At drop = 64 the half bit is the top bit of the significand. Exactly 2^-150 lands there as a
  // tie and goes to the even zero; anything above it, up to the least step, becomes 2^-149.
  const bool half = drop <= 64 && ((value.significand >> (drop - 1)) & 1) != 0;
  const bool rest = drop - 1 >= 64 ? value.significand != 0 : (value.significand << (65 - drop)) != 0;
  if (half && (rest || (kept & 1) != 0)) ++kept;
  if (kept == 0) return bitCast<float>(sign);
  int width = std::bit_width(kept);
  if (width > 24) {  // rounded up to 2^24
    kept >>= 1;
    ++step;
    width = 24;
  }
  const int exponentOfTop = step + width - 1;
  // Checked after rounding, so a value that rounds up to 2^128 is refused too.
  if (exponentOfTop > 127) throw Failure(failure::overflow);
  // Here step is -149, so kept is already the fraction field and the exponent field stays zero.
  if (exponentOfTop < -126) return bitCast<float>(sign | static_cast<std::uint32_t>(kept));  // subnormal
  // A normal value has all 24 bits here (a subnormal one rounded up to the
  // smallest normal value has them too).
  return bitCast<float>(sign | static_cast<std::uint32_t>(exponentOfTop + 127) << 23 |
                        (static_cast<std::uint32_t>(kept) & 0x7FFFFFU));
}

std::int16_t softToWholeNumber(const SoftExtended& value) {
  if (value.kind == ExtendedKind::notANumber || value.kind == ExtendedKind::infinite) {
    throw Failure(failure::overflow);
  }
  if (value.kind == ExtendedKind::zero) return 0;
  if (value.exponent > -48) throw Failure(failure::overflow);  // at least 2^16
  const int drop = -value.exponent;                            // 48 or more
  std::uint64_t whole = drop >= 64 ? 0 : value.significand >> drop;
  const bool half = drop <= 64 && ((value.significand >> (drop - 1)) & 1) != 0;
  const bool rest = drop - 1 >= 64 ? value.significand != 0 : (value.significand << (65 - drop)) != 0;
  // 2.5 has whole = 2 with an exact half and stays 2, while 3.5 goes from the odd 3 to 4.
  if (half && (rest || (whole & 1) != 0)) ++whole;
  // The limit applies to the rounded magnitude: 32767.5 rounds to 32768 and fails, whereas
  // -32768.5 ties to the even 32768 and is accepted.
  if (whole > (value.negative ? 32768U : 32767U)) throw Failure(failure::overflow);
  return static_cast<std::int16_t>(value.negative ? -static_cast<int>(whole) : static_cast<int>(whole));
}

}  // namespace skymarks
