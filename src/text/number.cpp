// SPDX-License-Identifier: MIT
#include "text/number.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "failure.h"

#if defined(__SSE2__) && FLT_EVAL_METHOD == 0
#define SKYMARKS_QUICK_POSITIONS 1
#include <emmintrin.h>
#endif

namespace skymarks {

namespace {

// 10^(8 x 2^j), j = 0..9, each the nearest extended value (ties to even).
#if defined(SKYMARKS_SOFT_EXTENDED)
constexpr Extended bigPowers[10] = {
    Extended::fromParts(false, 0xBEBC200000000000, -37),   // 1e8
    Extended::fromParts(false, 0x8E1BC9BF04000000, -10),   // 1e16
    Extended::fromParts(false, 0x9DC5ADA82B70B59E, 43),    // 1e32
    Extended::fromParts(false, 0xC2781F49FFCFA6D5, 149),   // 1e64
    Extended::fromParts(false, 0x93BA47C980E98CE0, 362),   // 1e128
    Extended::fromParts(false, 0xAA7EEBFB9DF9DE8E, 787),   // 1e256
    Extended::fromParts(false, 0xE319A0AEA60E91C7, 1637),  // 1e512
    Extended::fromParts(false, 0xC976758681750C17, 3338),  // 1e1024
    Extended::fromParts(false, 0x9E8B3B5DC53D5DE5, 6740),  // 1e2048
    Extended::fromParts(false, 0xC46052028A20979B, 13543), // 1e4096
};
#else
constexpr Extended bigPowers[10] = {
    0xBEBC200000000000p-37L,   // 1e8
    0x8E1BC9BF04000000p-10L,   // 1e16
    0x9DC5ADA82B70B59Ep43L,    // 1e32
    0xC2781F49FFCFA6D5p149L,   // 1e64
    0x93BA47C980E98CE0p362L,   // 1e128
    0xAA7EEBFB9DF9DE8Ep787L,   // 1e256
    0xE319A0AEA60E91C7p1637L,  // 1e512
    0xC976758681750C17p3338L,  // 1e1024
    0x9E8B3B5DC53D5DE5p6740L,  // 1e2048
    0xC46052028A20979Bp13543L, // 1e4096
};
#endif

constexpr Extended smallPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

constexpr int maxExponent = 9999;
constexpr int extendedDecimalLimit = 4933;
constexpr int maxSignificantDigits = 18;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

Extended parseRadix(TextView text, size_t i) {
  // text[i] is the byte after "&".
  unsigned base = 8;
  if (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c == 'H') base = 16, ++i;
    else if (c == 'O' || c == 'Q') base = 8, ++i;
    else if (c == 'B') base = 2, ++i;
  }
  std::uint32_t value = 0;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned digit;
    if (isDigit(c)) digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else break;
    if (digit >= base) break;
    value = value * base + digit;
    if (value > 0xFFFF) return 0;
    anyDigit = true;
  }
  if (!anyDigit) return 0;
  return static_cast<Extended>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

// 10^0 to 10^27, all exact in the extended format.
constexpr int exactPowerCount = 28;
struct ExactPowers {
  Extended values[exactPowerCount];
};
ExactPowers makeExactPowers();

// 10^0 to 10^18: integers of at most 60 bits, so exact in the extended format
// and equal to what powerOfTen gives; the divisors of the quick reading.
constexpr int quickDigitLimit = maxSignificantDigits;
struct QuickDivisors {
  Extended values[quickDigitLimit + 1];
};
constexpr QuickDivisors makeQuickDivisors() {
  QuickDivisors divisors;
  std::uint64_t power = 1;
  for (int m = 0; m <= quickDigitLimit; ++m, power *= 10) divisors.values[m] = Extended(power);
  return divisors;
}
constexpr QuickDivisors quickDivisors = makeQuickDivisors();

const ExactPowers& exactPowers() {
  static const ExactPowers powers = makeExactPowers();
  return powers;
}

}  // namespace

Extended powerOfTen(int m) {
  if (m < 0) throw Failure(failure::badArgument);
  // Factors of 10^4096 are set aside and multiplied in last.
  int setAside = 0;
  while (m > 4096) {
    ++setAside;
    m -= 4096;
  }
  Extended result = smallPowers[m % 8];
  int bits = m / 8;
  for (int j = 0; bits != 0; ++j, bits >>= 1) {
    if (bits & 1) result *= bigPowers[j];
  }
  for (; setAside > 0; --setAside) result *= bigPowers[9];
  return result;
}

namespace {
ExactPowers makeExactPowers() {
  ExactPowers powers;
  for (int m = 0; m < exactPowerCount; ++m) powers.values[m] = powerOfTen(m);
  return powers;
}
}  // namespace

Extended parseNumberReference(TextView text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  if (i < n && text[i] == '&') return parseRadix(text, i + 1);

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  std::uint64_t m = 0;          // the first 18 significant digits
  int d = 0;                    // significant digits read
  int p = 0;                    // significant digits before the point (negative: zeros after it)
  bool anyDigit = false;
  bool seenPoint = false;
  bool seenSignificant = false;
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (isDigit(c)) {
      anyDigit = true;
      if (!seenSignificant && c == '0') {
        if (seenPoint) --p;
        continue;
      }
      seenSignificant = true;
      if (d < maxSignificantDigits) m = m * 10 + (c - '0');
      ++d;
      if (!seenPoint) ++p;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }

  int e = 0;
  if (anyDigit && i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    for (; i < n && isDigit(static_cast<unsigned char>(text[i])); ++i) {
      if (e <= maxExponent) e = e * 10 + (text[i] - '0');
      if (e > maxExponent) e = maxExponent;
    }
    if (exponentNegative) e = -e;
  }

  if (!anyDigit) return 0;
  if (!seenSignificant) return negative ? -Extended(0) : Extended(0);

  const int e10 = p + e;
  Extended value;
  if (e10 >= extendedDecimalLimit) {
    value = makeExtended(false, std::uint64_t{1} << 63, 64);  // 2^127
  } else if (e10 <= -extendedDecimalLimit) {
    value = 0;
  } else {
    const int k = e + p - (d < maxSignificantDigits ? d : maxSignificantDigits);
    // m has at most 18 digits, below 2^63: a signed conversion is exact and quick.
    const Extended mantissa = static_cast<Extended>(static_cast<std::int64_t>(m));
    if (k == 0) {
      value = mantissa;
    } else if (k > -exactPowerCount && k < exactPowerCount) {
      // The usual case: 10^|k| is exact, so the table gives what powerOfTen gives.
      const ExactPowers& exact = exactPowers();
      value = k > 0 ? mantissa * exact.values[k] : mantissa / exact.values[-k];
    } else if (k > 0) {
      value = mantissa * powerOfTen(k);
    } else {
      const Extended divisor = powerOfTen(-k);
      value = extendedParts(divisor).kind == ExtendedKind::infinite ? Extended(0) : mantissa / divisor;
    }
  }
  return negative ? -value : value;
}

// The usual number of a catalog line, "  6.65939" or "-16.58819", in one pass:
// an optional sign, then at most 18 digits in all with at most one point among
// them, and no exponent letter after them. Any other text is read by the
// rules step by step (parseNumberReference), and so is an "&".
//
// For such a text the value is the same, bit for bit: the integer M of the
// significant digits is the integer of all the digits read (leading zeros add
// nothing to it, and there are at most 18 digits), and the scale k = e + p - d
// of the rules is minus the number of digits after the point, since e is 0
// and d - p counts exactly the digits after the point. So the one operation
// of the rules, M divided by the exact 10^-k (or M itself for k = 0), is the
// one made here.
Extended parseNumber(TextView text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
  if (p == end) return 0;
  const char* const first = p;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;

  std::uint64_t m = 0;  // wraps harmlessly past 18 digits: that text goes to the rules
  const char* const digits = p;
  unsigned digit;
  while (p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
    m = m * 10 + digit;
    ++p;
  }
  long digitCount = p - digits;
  long fractionDigits = 0;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    while (p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
      m = m * 10 + digit;
      ++p;
    }
    fractionDigits = p - fraction;
    digitCount += fractionDigits;
  }
  if (digitCount == 0) return *first == '&' ? parseNumberReference(text) : Extended(0);
  if (digitCount > quickDigitLimit ||
      (p != end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd'))) {
    return parseNumberReference(text);
  }
  if (m == 0) return negative ? -Extended(0) : Extended(0);
  const Extended mantissa = static_cast<Extended>(static_cast<std::int64_t>(m));
  const Extended value = fractionDigits == 0 ? mantissa : mantissa / quickDivisors.values[fractionDigits];
  return negative ? -value : value;
}

namespace {

#if defined(SKYMARKS_QUICK_POSITIONS)

constexpr int laneCount = 16;

// The highest `count` bytes (0 to 8) of a word.
constexpr std::uint64_t highByteMasks[9] = {
    0, 0xFF00000000000000, 0xFFFF000000000000, 0xFFFFFF0000000000, 0xFFFFFFFF00000000,
    0xFFFFFFFFFF000000, 0xFFFFFFFFFFFF0000, 0xFFFFFFFFFFFFFF00, 0xFFFFFFFFFFFFFFFF,
};
std::uint64_t highBytes(int count) { return highByteMasks[count]; }

std::uint64_t wordEndingAt(const char* end) {
  std::uint64_t word;
  std::memcpy(&word, end - sizeof word, sizeof word);
  return word;
}

// 10^0 to 10^8, exact in double precision.
constexpr double quickPowersOfTen[9] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// Eight digit values, the first in the lowest byte, as one number: pairs of
// digits, then fours, then the eight, each step one multiplication.
std::uint32_t eightDigits(std::uint64_t values) {
  constexpr std::uint64_t pairs = 0x000000FF000000FF;
  values = values * 10 + (values >> 8);
  values = ((values & pairs) * (100 + (std::uint64_t{1000000} << 32)) +
            ((values >> 16) & pairs) * (1 + (std::uint64_t{10000} << 32))) >> 32;
  return static_cast<std::uint32_t>(values);
}

// singleAt for a catalog position: the columns lie whole in the text, at
// least 8 bytes after its start and with at least 16 bytes of it up to their
// end. The 16 bytes that end with them are compared at once, which gives each
// column's kind (blank, digit) as one bit of a mask. The number is the one the
// quick reading of parseNumber takes, with at most 8 digits; anything else
// (an "&", an exponent letter, more digits, other columns) returns false, and
// parseNumber reads it. The whole digits and the digits after the point are
// each read as the word that ends with them, so they come right-aligned, and
// put side by side without the point: M of the rules, and k is minus the
// digits after the point, as in parseNumber.
bool quickSingleAt(TextView text, int start, int length, float& result) {
  if (start <= 8 || length < 1 || length > laneCount) return false;
  const std::size_t columnsEnd = static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(length);
  if (columnsEnd > text.size() || columnsEnd < static_cast<std::size_t>(laneCount)) return false;
  const char* const columns = text.data() + (start - 1);

  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + columnsEnd - laneCount));
  const auto is = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i digitValues = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(digitValues, _mm_set1_epi8(9)), digitValues);
  const __m128i blanks = _mm_or_si128(_mm_or_si128(is(' '), is('\t')), is('\n'));
  // Bit i: column i of the slice (0 first); none past its end.
  const int unused = laneCount - length;
  const unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(digits)) >> unused;
  const unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(blanks)) >> unused;

  const int first = std::countr_one(blank);
  if (first == length) {
    result = 0;
    return true;
  }
  const bool negative = columns[first] == '-';
  int i = first + (negative || columns[first] == '+');
  const int wholeDigits = std::countr_one(digit >> i);
  i += wholeDigits;
  const int wholeEnd = i;
  int fractionDigits = 0;
  if (i < length && columns[i] == '.') {
    ++i;
    fractionDigits = std::countr_one(digit >> i);
    i += fractionDigits;
  }
  const int digitCount = wholeDigits + fractionDigits;
  if (digitCount == 0) {
    if (columns[first] == '&') return false;
    result = 0;
    return true;
  }
  if (digitCount > 8) return false;
  if (i < length) {
    const unsigned char after = static_cast<unsigned char>(columns[i]) | 0x20;  // E e D d
    if (after == 'e' || after == 'd') return false;
  }

  std::uint64_t text8 = wordEndingAt(columns + i) & highBytes(fractionDigits);
  if (wholeDigits > 0) text8 |= (wordEndingAt(columns + wholeEnd) & highBytes(wholeDigits)) >> (8 * fractionDigits);
  const std::uint32_t m = eightDigits(text8 - (0x3030303030303030 & highBytes(digitCount)));

  // The rules divide in the extended format and round the quotient to 32
  // bits; dividing in double precision stores the same value. The exact
  // quotient q = M / 10^f (M below 10^8, f at most 8) either is a midpoint
  // between two floats, which both formats hold exactly, or lies at least
  // 2^-43 of its size away from every midpoint (a midpoint h = H x 2^e with
  // H below 2^25 leaves M - h x 10^f a nonzero multiple of 2^(e+f), or an
  // integer). Rounding to 53 or 64 bits moves q by at most 2^-53 of its size,
  // so neither crosses or meets a midpoint, and both round to the float
  // nearest to q. No quotient here overflows or comes near the subnormals.
  const double quotient = static_cast<double>(m) / quickPowersOfTen[fractionDigits];
  const float stored = static_cast<float>(quotient);
  result = negative ? -stored : stored;
  return true;
}

#endif

}  // namespace

float singleAt(TextView text, int start, int length) {
#if defined(SKYMARKS_QUICK_POSITIONS)
  float quick;
  if (quickSingleAt(text, start, length, quick)) return quick;
#endif
  return toSingle(parseNumber(sliceText(text, start, length)));
}

#if defined(SKYMARKS_SOFT_EXTENDED)

ExtendedParts extendedParts(Extended value) {
  if (value.kind != ExtendedKind::finite) return {value.kind, value.negative, 0, 0};
  return {ExtendedKind::finite, value.negative, value.significand, value.exponent};
}

Extended makeExtended(bool negative, std::uint64_t significand, int exponent) {
  return roundSoftExtended(negative, 0, significand, false, exponent);
}

float toSingle(Extended value) { return softToSingle(value); }

WholeNumber toWholeNumber(Extended value) { return softToWholeNumber(value); }

#else

ExtendedParts extendedParts(Extended value) {
  switch (std::fpclassify(value)) {
    case FP_ZERO: return {ExtendedKind::zero, std::signbit(value), 0, 0};
    case FP_INFINITE: return {ExtendedKind::infinite, std::signbit(value), 0, 0};
    case FP_NAN: return {ExtendedKind::notANumber, std::signbit(value), 0, 0};
    default: break;
  }
  int exponent = 0;
  const Extended fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  return {ExtendedKind::finite, std::signbit(value), static_cast<std::uint64_t>(std::ldexp(fraction, 64)),
          exponent - 64};
}

Extended makeExtended(bool negative, std::uint64_t significand, int exponent) {
  const Extended magnitude = std::ldexp(static_cast<Extended>(significand), exponent);
  return negative ? -magnitude : magnitude;
}

float toSingle(Extended value) {
  const float result = static_cast<float>(value);
  if (std::isinf(result) || std::isnan(result)) throw Failure(failure::overflow);
  return result;
}

WholeNumber toWholeNumber(Extended value) {
  if (std::isnan(value)) throw Failure(failure::overflow);
  const Extended rounded = std::nearbyint(value);
  if (rounded < -32768.0L || rounded > 32767.0L) throw Failure(failure::overflow);
  return static_cast<WholeNumber>(rounded);
}

#endif

}  // namespace skymarks
