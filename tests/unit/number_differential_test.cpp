// SPDX-License-Identifier: MIT
// parseNumber and toSingle against an exact reference on a large generated
// set of texts. The reference reads the text its own way and does all its
// arithmetic on big integers: it rounds each product and quotient of the
// decimal conversion to 64 bits itself, and the stored value to 24 bits.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "splitmix.h"
#include "text/bit_cast.h"
#include "text/number.h"

#if defined(__SANITIZE_ADDRESS__)
// GeneratedTexts runs fewer texts when this is defined, since instrumented big integer arithmetic
// is slow.
#define SKYMARKS_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define SKYMARKS_TEST_SANITIZED 1
#endif
#endif

namespace skymarks {
namespace {

// ---------------------------------------------------------------------------
// Unsigned big integers, 32-bit limbs, least significant first, no leading
// zero limbs.

struct Big {
  // Zero is the empty vector. compare and bitLength judge size by the limb count, so a function
  // that can leave zero limbs at the top has to call trim before its result is used.
  std::vector<std::uint32_t> limbs;
};

void trim(Big& a) {
  while (!a.limbs.empty() && a.limbs.back() == 0) a.limbs.pop_back();
}

// The two halves go in low limb first, so 2^32 becomes {0, 1} and 0 is trimmed to the empty
// vector.
Big bigOf(std::uint64_t v) {
  Big a{{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)}};
  trim(a);
  return a;
}

bool isZero(const Big& a) { return a.limbs.empty(); }

// The top limb must be non-zero for this to hold: 2^32 is {0, 1}, which gives 32 x 1 + 1 = 33
// bits.
int bitLength(const Big& a) {
  if (a.limbs.empty()) return 0;
  return static_cast<int>(32 * (a.limbs.size() - 1)) + std::bit_width(a.limbs.back());
}

// A longer number counts as larger without a look at its limbs, which is right only for trimmed
// operands. Equal lengths are decided by the highest limb that differs.
int compare(const Big& a, const Big& b) {
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
  for (size_t i = a.limbs.size(); i-- > 0;) {
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
  }
  return 0;
}

Big multiply(const Big& a, const Big& b) {
  if (isZero(a) || isZero(b)) return {};
  std::vector<std::uint64_t> acc(a.limbs.size() + b.limbs.size() + 1, 0);
  for (size_t i = 0; i < a.limbs.size(); ++i) {
    std::uint64_t carry = 0;
    for (size_t j = 0; j < b.limbs.size(); ++j) {
      // The sum cannot overflow: with B = 2^32 the largest case is (B-1) + (B-1)^2 + (B-1) = B^2 -
      // 1, exactly the largest 64-bit value.
      const std::uint64_t t = acc[i + j] + static_cast<std::uint64_t>(a.limbs[i]) * b.limbs[j] + carry;
      acc[i + j] = t & 0xFFFFFFFFU;
      carry = t >> 32;
    }
    // The carry left by a row can ripple through several entries that earlier rows filled, so it
    // is followed until it is used up.
    for (size_t k = i + b.limbs.size(); carry != 0; ++k) {
      const std::uint64_t t = acc[k] + carry;
      acc[k] = t & 0xFFFFFFFFU;
      carry = t >> 32;
    }
  }
  Big r;
  for (const std::uint64_t v : acc) r.limbs.push_back(static_cast<std::uint32_t>(v));
  trim(r);
  return r;
}

// n must not be negative. Whole limbs are shifted in as zeros first, then the remaining 0 to 31
// bits go through carry.
Big shiftLeft(const Big& a, int n) {
  if (isZero(a)) return {};
  Big r;
  r.limbs.assign(static_cast<size_t>(n / 32), 0);
  const int bits = n % 32;
  std::uint32_t carry = 0;
  for (const std::uint32_t limb : a.limbs) {
    // A shift by 0 bits is kept apart because the matching 32 - bits would be 32, and shifting a
    // 32-bit value by its full width is undefined.
    r.limbs.push_back(bits == 0 ? limb : (limb << bits) | carry);
    carry = bits == 0 ? 0 : limb >> (32 - bits);
  }
  r.limbs.push_back(carry);
  trim(r);
  return r;
}

// The lowest bit is lost. divide can afford that: its step starts as d shifted left by the same
// number of places, so a bit of d itself falls out only after the last comparison.
void shiftRightOne(Big& a) {
  for (size_t i = 0; i < a.limbs.size(); ++i) {
    a.limbs[i] = (a.limbs[i] >> 1) | (i + 1 < a.limbs.size() ? a.limbs[i + 1] << 31 : 0);
  }
  trim(a);
}

// With a smaller than b the last borrow would be dropped and the result would be wrong, so callers
// compare first.
void subtract(Big& a, const Big& b) {  // a >= b
  std::int64_t borrow = 0;
  for (size_t i = 0; i < a.limbs.size(); ++i) {
    std::int64_t t = static_cast<std::int64_t>(a.limbs[i]) - borrow - (i < b.limbs.size() ? b.limbs[i] : 0);
    borrow = t < 0 ? 1 : 0;
    if (t < 0) t += std::int64_t{1} << 32;
    a.limbs[i] = static_cast<std::uint32_t>(t);
  }
  trim(a);
}

int widthOf(std::uint64_t v) { return static_cast<int>(std::bit_width(v)); }

// quotient and remainder of n / d (d > 0), bit by bit.
void divide(const Big& n, const Big& d, Big& quotient, Big& remainder) {
  // The outputs must not be the same objects as n or d, as they are overwritten before the inputs
  // are last read.
  quotient = {};
  remainder = n;
  const int shift = bitLength(n) - bitLength(d);
  if (shift < 0) return;
  // Lines up the top bits of d and n, then moves down one place per round. For 13 / 3 the steps
  // are 12, 6 and 3: only 12 fits, which sets bit 2 and leaves quotient 4, remainder 1.
  Big step = shiftLeft(d, shift);
  quotient.limbs.assign(static_cast<size_t>(shift / 32 + 1), 0);
  for (int i = shift; i >= 0; --i) {
    if (compare(remainder, step) >= 0) {
      subtract(remainder, step);
      quotient.limbs[static_cast<size_t>(i / 32)] |= 1U << (i % 32);
    }
    shiftRightOne(step);
  }
  trim(quotient);
}

// Limbs above the second are ignored, so the value must have at most 64 bits. roundRatio sees to
// that by limiting the quotient to the precision of the format.
std::uint64_t lowWord(const Big& a) {
  std::uint64_t v = 0;
  if (a.limbs.size() > 0) v = a.limbs[0];
  if (a.limbs.size() > 1) v |= static_cast<std::uint64_t>(a.limbs[1]) << 32;
  return v;
}

// Long division by 10 from the top limb down: the final remainder is the next digit from the
// right, so digits are put in front. The argument is a copy because the loop uses it up.
std::string decimalOf(Big a) {
  std::string digits;
  while (!isZero(a)) {
    std::uint64_t rest = 0;
    for (size_t i = a.limbs.size(); i-- > 0;) {
      const std::uint64_t t = (rest << 32) | a.limbs[i];
      a.limbs[i] = static_cast<std::uint32_t>(t / 10);
      rest = t % 10;
    }
    trim(a);
    digits.insert(digits.begin(), static_cast<char>('0' + rest));
  }
  return digits.empty() ? "0" : digits;
}

Big powerOfFiveExactly(int m) {
  Big r = bigOf(1);
  for (; m > 0; --m) r = multiply(r, bigOf(5));
  return r;
}

// The set bits of m pick the squares to multiply: 10 is binary 1010, so the result is 10^2 x 10^8.
// Nothing is rounded here.
Big powerOfTenExactly(int m) {
  Big r = bigOf(1);
  const Big ten = bigOf(10);
  Big square = ten;
  // The test on bits > 1 saves the last squaring, the costliest one, whose result would not be
  // used.
  for (int bits = m; bits != 0; bits >>= 1) {  // square and multiply
    if (bits & 1) r = multiply(r, square);
    if (bits > 1) square = multiply(square, square);
  }
  return r;
}

// ---------------------------------------------------------------------------
// Rounding a positive rational number to a binary format, nearest, ties to
// even, with gradual underflow.

struct Format {
  int precision;         // significand bits
  int smallestExponent;  // exponent of the least subnormal step
  int overflowExponent;  // values from 2^overflowExponent on are too large
};
constexpr Format extendedFormat{64, -16445, 16384};
// The smallest exponent serves the subnormals and the lowest normal values alike: 2^-126, the
// least normal value, is 2^23 x 2^-149.
constexpr Format singleFormat{24, -149, 128};

// Counts of what the run met, shown at the end.
struct Seen {
  long texts = 0, decimalChecks = 0, radix = 0, zero = 0, scaleTooLarge = 0, extendedSubnormal = 0, extendedTies = 0,
       singleTies = 0, singleSubnormal = 0, singleOverflow = 0, huge = 0, truncated = 0;
};
// Shared by reference and referenceSingle, which count, and by GeneratedTexts, which clears it and
// prints it. Ties are counted by those callers and not in roundRatio, so building the powers of
// ten does not add to them.
Seen seen;

// The significand is not shifted up to full width, so a subnormal result can still be told by its
// short width. Zero significand means that the value rounded to zero.
struct Rounded {
  bool infinite = false;
  bool tie = false;
  std::uint64_t significand = 0;  // below 2^precision
  int exponent = 0;               // value = significand x 2^exponent
};

// Chooses e so that the integer quotient has just the bits of the format, then rounds by the exact
// remainder. For 1/3 in 24 bits e is 1 - 2 - 24 = -25, 2^25 / 3 is 11184810 with remainder 2, and
// as 2 x 2 > 3 it goes up to 11184811. Both numbers must be positive.
Rounded roundRatio(const Big& num, const Big& den, int scale, const Format& f) {
  // num / den x 2^scale lies in (2^(a-b-1), 2^(a-b+1)).
  int e = bitLength(num) - bitLength(den) + scale - f.precision;
  Big q, r, divisor;
  const auto divideAt = [&](int exponent) {
    // A negative shift is applied to the denominator instead of the numerator, so no bit is
    // dropped. The divisor is kept because the remainder only has a meaning relative to it.
    const int s = scale - exponent;
    divisor = s >= 0 ? den : shiftLeft(den, -s);
    divide(s >= 0 ? shiftLeft(num, s) : num, divisor, q, r);
  };
  divideAt(e);
  // The estimate can be one bit too long. Dividing again, rather than shifting q, keeps the
  // remainder exact for the rounding below.
  if (bitLength(q) > f.precision) divideAt(++e);
  // Gradual underflow: the step size may not go below the least subnormal one, so the quotient
  // gets fewer bits and may become 0. Clamping before the rounding avoids rounding twice.
  if (e < f.smallestExponent) divideAt(e = f.smallestExponent);
  Rounded out;
  std::uint64_t sig = lowWord(q);
  // Twice the remainder against the divisor tells below, at or above the half without a fraction.
  const int half = compare(shiftLeft(r, 1), divisor);
  out.tie = half == 0;
  if (half > 0 || (half == 0 && (sig & 1) != 0)) ++sig;
  // Rounding up can carry into a new bit: 0xFFFFFF + 1 is 0x1000000, with 25 bits. It is then a
  // power of two, so the shift loses nothing.
  if (widthOf(sig) > f.precision) {
    sig >>= 1;
    ++e;
  }
  // Tested after rounding, so a value just under the limit that rounds up to it is infinite too.
  // In 24 bits, 0xFFFFFF x 2^104 gives 24 + 104 = 128 and stays finite; 0x800000 x 2^105 gives
  // 129.
  if (sig != 0 && widthOf(sig) + e > f.overflowExponent) {
    out.infinite = true;
    return out;
  }
  out.significand = sig;
  out.exponent = e;
  return out;
}

// Moves the top bit of the significand to bit 63, for subnormal values as well, so each finite
// value has one form and sameParts can compare fields. The least subnormal, 1 x 2^-16445, becomes
// 2^63 x 2^-16508.
ExtendedParts partsOf(bool negative, const Rounded& r) {
  if (r.infinite) return {ExtendedKind::infinite, negative, 0, 0};
  if (r.significand == 0) return {ExtendedKind::zero, negative, 0, 0};
  const int up = 64 - widthOf(r.significand);
  return {ExtendedKind::finite, negative, r.significand << up, r.exponent - up};
}

// Has to look at the Rounded form, as partsOf shifts the short significand away. Full width at the
// smallest exponent is a normal value.
bool isSubnormal(const Rounded& r, const Format& f) {
  return r.significand != 0 && widthOf(r.significand) < f.precision && r.exponent == f.smallestExponent;
}

// ---------------------------------------------------------------------------
// The reference conversion.

ExtendedParts referenceProduct(const ExtendedParts& a, const ExtendedParts& b) {
  // The parts of an infinite value have significand 0, so without this branch the product would
  // come out as zero.
  if (a.kind == ExtendedKind::infinite || b.kind == ExtendedKind::infinite)
    return {ExtendedKind::infinite, false, 0, 0};
  return partsOf(false, roundRatio(multiply(bigOf(a.significand), bigOf(b.significand)), bigOf(1),
                                   a.exponent + b.exponent, extendedFormat));
}

// Any 64-bit integer fits the 64-bit significand, so no rounding takes place here.
ExtendedParts exactlyParts(std::uint64_t v) {
  return partsOf(false, roundRatio(bigOf(v), bigOf(1), 0, extendedFormat));
}

// 10^(8 x 2^j), j = 0..9, rounded from the exact integers.
const std::vector<ExtendedParts>& tableOfPowers() {
  static const std::vector<ExtendedParts> table = [] {
    std::vector<ExtendedParts> t;
    for (int j = 0; j < 10; ++j) {
      // Each entry comes from the exact integer and is rounded once. Squaring the entry before it
      // would pile up rounding errors.
      t.push_back(partsOf(false, roundRatio(powerOfTenExactly(8 << j), bigOf(1), 0, extendedFormat)));
    }
    return t;
  }();
  return table;
}

// Builds 10^m as a chain of products, each rounded to 64 bits, so the order of the factors is part
// of the result: the small power first, then the table from low to high, then the factors set
// aside. m must lie in 0..19999, the size of the cache.
ExtendedParts referencePowerOfTen(int m) {
  static std::vector<std::optional<ExtendedParts>> cache(20000);
  if (cache[static_cast<size_t>(m)]) return *cache[static_cast<size_t>(m)];
  const std::vector<ExtendedParts>& table = tableOfPowers();
  int rest = m;
  int setAside = 0;
  // Exactly 4096 is not set aside, as bit 9 of rest / 8 covers it. For 4960 one 4096 is set aside
  // and 864 remains, which is 8 x 108: the factors are 10^32, 10^64, 10^256, 10^512 and last
  // 10^4096.
  while (rest > 4096) {
    ++setAside;
    rest -= 4096;
  }
  static const std::uint64_t small[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  ExtendedParts p = exactlyParts(small[rest % 8]);
  for (int j = 0; j < 10; ++j) {
    if (((rest / 8) >> j) & 1) p = referenceProduct(p, table[static_cast<size_t>(j)]);
  }
  for (; setAside > 0; --setAside) p = referenceProduct(p, table[9]);
  cache[static_cast<size_t>(m)] = p;
  return p;
}

// What the reference read from the text.
struct Reading {
  bool radix = false;
  bool negative = false;
  std::string significant;  // the significant digits, from the first non-zero one
  // Can be negative: "0.001" has its first significant digit two places after the point's first
  // position, so p is 1 - 3 = -2 and the value is 0.1 x 10^-2.
  int p = 0;                // significant digits before the point
  int e = 0;                // exponent, held within -9999..9999
  std::int16_t radixValue = 0;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads the longest prefix that forms a number and ignores the rest. Text with no number in it
// gives the default Reading, which reference turns into positive zero.
Reading readText(const std::string& t) {
  Reading out;
  // Only these three characters are skipped. A leading carriage return stops the reading, so "\r5"
  // is zero.
  size_t i = t.find_first_not_of(std::string(" \t\n"));
  if (i == std::string::npos) return out;
  if (t[i] == '&') {
    out.radix = true;
    ++i;
    // A bare & means octal: "&17" is 15.
    int base = 8;
    if (i < t.size()) {
      switch (t[i]) {
        case 'H':
        case 'h':
          base = 16;
          ++i;
          break;
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
          base = 8;
          ++i;
          break;
        case 'B':
        case 'b':
          base = 2;
          ++i;
          break;
        default:
          break;
      }
    }
    const std::string digits = "0123456789ABCDEF";
    long value = 0;
    bool any = false;
    for (; i < t.size(); ++i) {
      const size_t v = digits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(t[i]))));
      if (v == std::string::npos || static_cast<int>(v) >= base) break;
      value = value * base + static_cast<long>(v);
      // Too large a value makes the whole text 0, not the digits read so far. The early return
      // also keeps value from overflowing on long input.
      if (value > 65535) return out;
      any = true;
    }
    // The upper half of the 16-bit range wraps to negative numbers: &HFFFF is 65535 - 65536 = -1.
    if (any) out.radixValue = static_cast<std::int16_t>(value > 32767 ? value - 65536 : value);
    return out;
  }
  if (t[i] == '+' || t[i] == '-') out.negative = t[i++] == '-';
  std::string mantissa;  // digits and at most one point
  // A second point ends the mantissa, and as it is no exponent letter either, nothing after it
  // counts.
  for (; i < t.size() && (digit(t[i]) || (t[i] == '.' && mantissa.find('.') == std::string::npos)); ++i) {
    mantissa += t[i];
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  const size_t point = mantissa.find('.');
  const int before = static_cast<int>(point == std::string::npos ? digits.size() : point);
  // An exponent letter counts only after at least one digit, so ".E5" is zero. A letter with no
  // digits behind it means exponent 0.
  if (!digits.empty() && i < t.size() && std::string("EeDd").find(t[i]) != std::string::npos) {
    ++i;
    bool negativeExponent = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativeExponent = t[i++] == '-';
    std::string exponentDigits;
    for (; i < t.size() && digit(t[i]); ++i) exponentDigits += t[i];
    // Leading zeros go first so that the length measures the size: "00012" is 12. More than four
    // digits are cut to 9999 without std::stoi, which would throw on a very long string.
    const size_t first = exponentDigits.find_first_not_of('0');
    const std::string value = first == std::string::npos ? "0" : exponentDigits.substr(first);
    out.e = value.size() > 4 ? 9999 : std::min(9999, std::stoi(value));
    if (negativeExponent) out.e = -out.e;
  }
  const size_t firstSignificant = digits.find_first_not_of('0');
  // "-0" keeps its sign and becomes negative zero, while "-" and "-." have no digits and become
  // positive zero.
  if (firstSignificant == std::string::npos) {
    if (digits.empty()) out.negative = false;  // a sign alone is no number
    return out;
  }
  out.significant = digits.substr(firstSignificant);
  out.p = before - static_cast<int>(firstSignificant);
  return out;
}

struct Reference {
  ExtendedParts value;
  std::optional<std::uint32_t> single;  // absent: storing raises 6
  bool decimalExact = false;            // at most 18 digits and a scale within 27
  std::string canonical;                // M "e" k
};

// Rounds the extended value, not the decimal text, so the text goes through two roundings, just as
// when parseNumber's result is passed to toSingle.
std::optional<std::uint32_t> referenceSingle(const ExtendedParts& v) {
  const std::uint32_t sign = v.negative ? 0x80000000U : 0U;
  if (v.kind == ExtendedKind::zero) return sign;
  if (v.kind != ExtendedKind::finite) return std::nullopt;
  const Rounded r = roundRatio(bigOf(v.significand), bigOf(1), v.exponent, singleFormat);
  if (r.tie) ++seen.singleTies;
  if (r.infinite) return std::nullopt;
  if (r.significand == 0) return sign;
  // A width below 24 occurs only at exponent -149, where the significand itself is the bit pattern
  // with an exponent field of 0.
  if (widthOf(r.significand) < 24) {
    ++seen.singleSubnormal;
    return sign | static_cast<std::uint32_t>(r.significand);
  }
  // The significand is a whole number of 24 bits, so the exponent of its top bit is 23 higher; 127
  // is the bias. For 1.0, 2^23 x 2^-23, the field is 127. The mask then drops the top bit, which
  // the format implies.
  const int biased = r.exponent + 23 + 127;
  return sign | static_cast<std::uint32_t>(biased) << 23 | static_cast<std::uint32_t>(r.significand & 0x7FFFFF);
}

// Turns a text into the expected results: readText splits it, at most 18 digits become an integer,
// one multiplication or division by a power of ten scales it, and referenceSingle stores it. Also
// updates the counts in seen.
Reference reference(const std::string& text) {
  const Reading reading = readText(text);
  Reference out;
  if (reading.radix) {
    ++seen.radix;
    // Widened to int, so that std::abs(-32768) is representable.
    const int v = reading.radixValue;
    out.value =
        v == 0
            ? ExtendedParts{ExtendedKind::zero, false, 0, 0}
            : partsOf(v < 0, roundRatio(bigOf(static_cast<std::uint64_t>(std::abs(v))), bigOf(1), 0, extendedFormat));
  } else if (reading.significant.empty()) {
    out.value = {ExtendedKind::zero, reading.negative, 0, 0};
  } else {
    const int d = static_cast<int>(reading.significant.size());
    // Places the value in 10^(e10-1) up to, but not including, 10^e10, which is enough to sort out
    // the ends of the range before any arithmetic.
    const int e10 = reading.p + reading.e;
    if (d > 18) ++seen.truncated;
    if (e10 >= 4933) {
      ++seen.huge;
      // 2^63 x 2^64 = 2^127 stands for everything this large. It is finite and below 2^128, so
      // storing it as a 32-bit value succeeds.
      out.value = {ExtendedKind::finite, reading.negative, 0x8000000000000000ULL, 64};
    } else if (e10 <= -4933) {
      out.value = {ExtendedKind::zero, reading.negative, 0, 0};
    } else {
      // Digits after the 18th are dropped, not rounded. Eighteen digits stay below 10^18 and
      // always fit 64 bits.
      const std::uint64_t m = std::stoull(reading.significant.substr(0, 18));
      // The power of ten that belongs to m as an integer: "3.50" has m = 350, e10 = 1 and k = 1 -
      // 3 = -2.
      const int k = e10 - std::min(d, 18);
      Rounded r;
      if (k == 0) {
        r = roundRatio(bigOf(m), bigOf(1), 0, extendedFormat);
      } else if (k > 0) {
        const ExtendedParts power = referencePowerOfTen(k);
        r = roundRatio(multiply(bigOf(m), bigOf(power.significand)), bigOf(1), power.exponent, extendedFormat);
      } else {
        const ExtendedParts power = referencePowerOfTen(-k);
        // The divisor can overflow although the value itself is in range: "3.3621E-4932" is 33621
        // / 10^4936, and 10^4936 is infinite. r then stays zero and the result is a zero with the
        // sign of the text.
        if (power.kind == ExtendedKind::infinite) {
          ++seen.scaleTooLarge;
        } else {
          r = roundRatio(bigOf(m), bigOf(power.significand), -power.exponent, extendedFormat);
        }
      }
      if (r.tie) ++seen.extendedTies;
      if (isSubnormal(r, extendedFormat)) ++seen.extendedSubnormal;
      out.value = partsOf(reading.negative, r);
      // Up to 10^27 the power is exact, because 5^27 fits in 63 bits and the factor 2^27 only
      // moves the exponent. With m exact as well, the one rounding that is left gives the
      // correctly rounded value.
      out.decimalExact = d <= 18 && k >= -27 && k <= 27;
      char canonical[48];
      std::snprintf(canonical, sizeof canonical, "%s%llue%d", reading.negative ? "-" : "",
                    static_cast<unsigned long long>(m), k);
      out.canonical = canonical;
    }
  }
  if (out.value.kind == ExtendedKind::zero) ++seen.zero;
  out.single = referenceSingle(out.value);
  if (!out.single) ++seen.singleOverflow;
  return out;
}

// ---------------------------------------------------------------------------
// The generated texts.

// The exact decimal text of odd x 2^exponent: a number half way between two
// neighbours of a binary format (odd has one bit more than the format).
std::string midpointText(const Big& odd, int exponent) {
  if (exponent >= 0) return decimalOf(shiftLeft(odd, exponent));
  // 2^-n equals 5^n / 10^n, so the digits are exact: 3 x 2^-2 is 3 x 25 = 75, written "75E-2".
  return decimalOf(multiply(odd, powerOfFiveExactly(-exponent))) + "E-" + std::to_string(-exponent);
}

std::string generatedText(Random& rnd) {
  if (rnd.chance(8)) {
    // Near a rounding boundary: half way between two 32-bit values (normal
    // or subnormal), or between two extended values; the 18 digits kept then
    // lie just below it.
    if (rnd.chance(2)) {
      // Bit 24 and bit 0 are both set: 25 significant bits, one more than the 32-bit format holds,
      // which is what makes it a midpoint.
      const std::uint64_t odd = (std::uint64_t{1} << 24 | (rnd.next() & 0xFFFFFF)) | 1;
      // The shorter odd numbers serve the subnormal range, where midpoints are odd multiples of
      // 2^-150 with fewer bits.
      return midpointText(bigOf(rnd.chance(8) ? odd >> rnd.between(1, 23) | 1 : odd), rnd.between(-150 - 24, 104));
    }
    Big odd = shiftLeft(bigOf(1), 64);  // 2^64 + an odd 64-bit number
    const std::uint64_t low = rnd.next() | 1;
    odd.limbs[0] = static_cast<std::uint32_t>(low);
    odd.limbs[1] = static_cast<std::uint32_t>(low >> 32);
    return midpointText(odd, rnd.between(-300, 100));
  }
  std::string t;
  for (int n = rnd.below(4) == 0 ? rnd.between(1, 3) : 0; n > 0; --n) t += " \t\n"[rnd.below(3)];
  // readText does not skip either character, so such a text has to come out as zero.
  if (rnd.chance(200)) t += rnd.chance(2) ? '\r' : 'x';
  if (rnd.chance(40)) {  // radix form
    t += '&';
    // Z is no base letter and 7 is already an octal digit, so both exercise the form without a
    // base letter. Up to six digits follow, enough to pass 65535.
    t += "HhOoQqBbZ7"[rnd.below(10)];
    for (int n = rnd.between(0, 6); n > 0; --n) t += "0123456789ABCDEFabcdefG"[rnd.below(23)];
    return t;
  }
  const int sign = rnd.below(4);
  if (sign == 0) t += '-';
  if (sign == 1) t += '+';
  std::string digits;
  // Up to 25 digits goes well past the 18 that count. The leading zeros may take up all of them,
  // which gives zero texts.
  const int count = rnd.between(1, 25);
  const int zeros = rnd.chance(4) ? rnd.between(1, count) : 0;
  for (int n = 0; n < count; ++n) digits += n < zeros ? '0' : static_cast<char>('0' + rnd.below(10));
  const int point = rnd.below(3) == 0 ? -1 : rnd.between(0, count);  // -1: no point
  t.append(digits, 0, static_cast<size_t>(point < 0 ? count : point));
  if (point >= 0) t.append(".").append(digits, static_cast<size_t>(point), std::string::npos);
  // May add a second point, which ends the number and cuts off the exponent written after it.
  if (rnd.chance(50)) t += '.';
  if (rnd.below(3) != 0) {
    t += "EeDd"[rnd.below(4)];
    int e;
    const int range = rnd.below(16);
    if (range == 0) {
      e = rnd.between(-4960, 4960);  // across the whole extended range
    } else if (range == 1) {
      e = (rnd.chance(2) ? 4933 : -4933) + rnd.between(-30, 30);  // at its ends
    } else if (range == 2 && rnd.chance(8)) {
      e = rnd.chance(2) ? rnd.between(9990, 99999) : -rnd.between(9990, 99999);
    } else {
      e = rnd.between(-60, 60);
    }
    if (e < 0) {
      t += '-';
    } else if (rnd.chance(3)) {
      t += '+';
    }
    if (!rnd.chance(30)) {  // else an exponent letter with no digits
      t += std::string(static_cast<size_t>(rnd.chance(10) ? rnd.between(1, 3) : 0), '0');
      t += std::to_string(std::abs(e));
    }
  }
  if (rnd.chance(4)) {  // a junk tail
    // The size less one leaves out the terminating null, which is added separately below. Digits,
    // points and exponent letters in the list can extend the number instead of ending it.
    static const char junk[] = " x.E+-0123&\r\n\t\x1A\xFF\x84";
    for (int n = rnd.between(1, 4); n > 0; --n) t += junk[rnd.below(static_cast<int>(sizeof junk - 1))];
    if (rnd.chance(10)) t += '\0';
  }
  return t;
}

std::string shown(const std::string& text) {
  std::string out = "'";
  for (const unsigned char c : text) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    }
  }
  return out + "'";
}

std::string shown(const ExtendedParts& p) {
  // Indexed by the value of the enumerator, so the order must follow ExtendedKind.
  static const char* const kinds[] = {"zero", "finite", "infinite", "nan"};
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s%s 0x%016llX p%d", p.negative ? "-" : "+", kinds[static_cast<int>(p.kind)],
                static_cast<unsigned long long>(p.significand), p.exponent);
  return buffer;
}

// Comparing fields is enough because finite values are held with the top bit set and other kinds
// with zeros. Unlike ==, it tells -0 from +0.
bool sameParts(const ExtendedParts& a, const ExtendedParts& b) {
  return a.kind == b.kind && a.negative == b.negative && a.significand == b.significand && a.exponent == b.exponent;
}

#if LDBL_MANT_DIG == 64
ExtendedParts longDoubleParts(long double v) {
  if (v == 0) return {ExtendedKind::zero, std::signbit(v), 0, 0};
  int e = 0;
  // frexp gives f in [0.5, 1), so f x 2^64 is a whole number with bit 63 set. 1.0 becomes 2^63 x
  // 2^-63. Infinity is not handled: the caller passes at most 18 digits scaled by at most 10^27.
  const long double f = std::frexp(std::fabs(v), &e);
  return {ExtendedKind::finite, std::signbit(v), static_cast<std::uint64_t>(std::ldexp(f, 64)), e - 64};
}
#endif

// ---------------------------------------------------------------------------

TEST(NumberDifferential, TableOfPowersIsCorrectlyRounded) {
  const std::vector<ExtendedParts>& table = tableOfPowers();
  for (int j = 0; j < 10; ++j) {
    // 10^(8 x 2^j) from powerOfTen is the table value times 1: the constant itself.
    const ExtendedParts got = extendedParts(powerOfTen(8 << j));
    EXPECT_TRUE(sameParts(got, table[static_cast<size_t>(j)]))
        << "10^" << (8 << j) << ": " << shown(got) << ", correctly rounded " << shown(table[static_cast<size_t>(j)]);
  }
  // Exact below 2^64 of significand, rounded above: a check of the rounding itself.
  EXPECT_TRUE(sameParts(table[0], (ExtendedParts{ExtendedKind::finite, false, 0xBEBC200000000000ULL, -37})));
  EXPECT_TRUE(sameParts(table[1], (ExtendedParts{ExtendedKind::finite, false, 0x8E1BC9BF04000000ULL, -10})));
  // 10^8 and 10^16 fit 64 bits exactly. 10^4096 does not, so this entry is the one that depends on
  // the direction of rounding.
  EXPECT_TRUE(sameParts(table[9], (ExtendedParts{ExtendedKind::finite, false, 0xC46052028A20979BULL, 13543})));
}

TEST(NumberDifferential, PowersOfTenFollowTheTableOrder) {
  // Runs past 4950, the largest power that reference divides by, and past 10^4932, the last finite
  // one, so overflow to infinity is compared as well.
  for (int m = 0; m <= 4960; ++m) {
    const ExtendedParts got = extendedParts(powerOfTen(m));
    const ExtendedParts want = referencePowerOfTen(m);
    ASSERT_TRUE(sameParts(got, want)) << "10^" << m << ": " << shown(got) << ", reference " << shown(want);
  }
}

TEST(NumberDifferential, GeneratedTexts) {
#if defined(SKYMARKS_TEST_SANITIZED)
  constexpr long textCount = 80000;
#else
  constexpr long textCount = 400000;
#endif
  // Counts from an earlier run in the same process must not show up in the totals.
  seen = {};
  Random rnd{20261222};
  long failures = 0;
  // Texts at the ends of the extended range first: what reaches the
  // extended subnormal values is rare among random texts.
  static const char* const fixed[] = {
      "1E-4932",
      "2E-4932",
      "3E-4932",
      "4E-4932",
      "-1E-4932",
      "0.001E-4929",
      "1.E-4932",
      "3.3621E-4932",
      "12E-4933",
      "1E-4933",
      "1E4931",
      "9.99999999999999999999E4931",
      "1E4932",
      "0.1E4933",
      "1E-50",
      "1.4E-45",
      "0.7E-45",
      "0.70064923216240853546E-45",
      "3.4028235677973366E+38",
      "3.4028235677973367E+38",
      "340282356779733661637539395458142568448",
  };
  // Stops after 20 bad texts, so that a general error does not flood the output.
  for (long n = 0; n < textCount && failures < 20; ++n) {
    const std::string text = n < static_cast<long>(std::size(fixed)) ? fixed[n] : generatedText(rnd);
    ++seen.texts;
    const Reference want = reference(text);
    const Extended value = parseNumber(text);
    const ExtendedParts got = extendedParts(value);
    bool ok = true;
    // (b) the extended value, bit for bit.
    if (!sameParts(got, want.value)) {
      ADD_FAILURE() << shown(text) << ": " << shown(got) << ", reference " << shown(want.value);
      ok = false;
    }
    // (a) correctly rounded where the description promises it.
#if LDBL_MANT_DIG == 64
    if (want.decimalExact) {
      ++seen.decimalChecks;
      // strtold gets the rebuilt digits and scale, not the raw text, so it never sees junk tails
      // or the D exponent letter. It is a check independent of both parseNumber and the reference.
      const ExtendedParts correct = longDoubleParts(std::strtold(want.canonical.c_str(), nullptr));
      if (!sameParts(got, correct)) {
        ADD_FAILURE() << shown(text) << " (" << want.canonical << "): " << shown(got) << ", correctly rounded "
                      << shown(correct);
        ok = false;
      }
    }
#endif
    // (c) the stored 32-bit value, or failure 6.
    std::optional<std::uint32_t> stored;
    // The name does not hide failure::overflow below: before a :: only namespaces, types and
    // templates are looked up, not variables.
    int failure = 0;
    try {
      // Compared later as a bit pattern, so a zero of the wrong sign is a mismatch. If toSingle
      // throws, stored stays empty.
      stored = bitCast<std::uint32_t>(toSingle(value));
    } catch (const Failure& f) {
      failure = f.number;
    }
    if (want.single) {
      if (stored != want.single) {
        ADD_FAILURE() << shown(text) << ": stored " << std::hex << stored.value_or(0) << " failure " << std::dec
                      << failure << ", reference " << std::hex << *want.single;
        ok = false;
      }
    } else if (failure != failure::overflow) {
      ADD_FAILURE() << shown(text) << ": stored " << std::hex << stored.value_or(0) << ", reference raises 6";
      ok = false;
    }
    if (!ok) ++failures;
  }
  // Nothing is asserted about these counts. They show whether the rare cases were reached at all,
  // which is worth a look after changing the generator or the seed.
  std::cout << "texts " << seen.texts << ", correctly rounded checks " << seen.decimalChecks << ", radix " << seen.radix
            << ", zero " << seen.zero << ", 10^|k| beyond range " << seen.scaleTooLarge << ", extended subnormal "
            << seen.extendedSubnormal << ", extended ties " << seen.extendedTies << ", truncated to 18 digits "
            << seen.truncated << ", 2^127 " << seen.huge << ", single ties " << seen.singleTies << ", single subnormal "
            << seen.singleSubnormal << ", single overflow " << seen.singleOverflow << "\n";
}

}  // namespace
}  // namespace skymarks
