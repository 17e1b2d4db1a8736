// SPDX-License-Identifier: MIT
// The quick readings (number.h): the usual decimal number in one pass, and a
// catalog position's columns 16 bytes at a time. Each takes only the texts it
// reads to the very value of the rules and declines every other one, which
// the careful reading (number_steps.cpp) then reads.
//
// What they buy, measured with bench/number_bench (x86-64, Release, long
// double, the best of five runs on one core, January 2027): both position
// texts of a line take 16 ns by singleAt, 25 ns by the one-pass reading of
// the sliced columns, and 36 ns by the careful reading. So about 20 ns a
// line, against the 600 to 900 ns that the line's own write costs the
// dialog's run on the same machine (copy_floor, bench/pair_bench.py), and
// the 40 ns or so a line of the options' run costs besides, whose writes are
// gathered (copy_floor --buffered, bench/pair_bench.py --options).
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/number.h"

#if defined(__SSE2__) && FLT_EVAL_METHOD == 0
#define SKYMARKS_QUICK_POSITIONS 1
#include <emmintrin.h>
#endif

namespace skymarks {

namespace {

constexpr int quickDigitLimit = 18;  // the significant digits the rules keep

// 10^0 to 10^18: integers of at most 60 bits, so exact in the extended format
// and equal to what powerOfTen gives; the divisors of the quick reading.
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

}  // namespace

// The usual number of a catalog line, "  6.65939" or "-16.58819", in one pass:
// an optional sign, then at most 18 digits in all with at most one point among
// them, and no exponent letter after them; also a text with no digit at all
// but for an "&". Any other text is declined.
//
// For such a text the value is the same, bit for bit: the integer M of the
// significant digits is the integer of all the digits read (leading zeros add
// nothing to it, and there are at most 18 digits), and the scale k = e + p - d
// of the rules is minus the number of digits after the point, since e is 0
// and d - p counts exactly the digits after the point. So the one operation
// of the rules, M divided by the exact 10^-k (or M itself for k = 0), is the
// one made here. About 5 ns a number quicker than the careful reading.
std::optional<Extended> quickNumber(TextView text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
  if (p == end) return Extended(0);
  const char* const first = p;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;

  std::uint64_t m = 0;  // wraps harmlessly past 18 digits: that text is declined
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
  if (digitCount == 0) {
    if (*first == '&') return std::nullopt;
    return Extended(0);
  }
  if (digitCount > quickDigitLimit || (p != end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd'))) {
    return std::nullopt;
  }
  if (m == 0) return negative ? -Extended(0) : Extended(0);
  const Extended mantissa = static_cast<Extended>(static_cast<std::int64_t>(m));
  const Extended value = fractionDigits == 0 ? mantissa : mantissa / quickDivisors.values[fractionDigits];
  return negative ? -value : value;
}

#if defined(SKYMARKS_QUICK_POSITIONS)

namespace {

constexpr int laneCount = 16;

// The highest `count` bytes (0 to 8) of a word.
constexpr std::uint64_t highByteMasks[9] = {
    0,
    0xFF00000000000000,
    0xFFFF000000000000,
    0xFFFFFF0000000000,
    0xFFFFFFFF00000000,
    0xFFFFFFFFFF000000,
    0xFFFFFFFFFFFF0000,
    0xFFFFFFFFFFFFFF00,
    0xFFFFFFFFFFFFFFFF,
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
            ((values >> 16) & pairs) * (1 + (std::uint64_t{10000} << 32))) >>
           32;
  return static_cast<std::uint32_t>(values);
}

}  // namespace

// The columns lie whole in the text, at least 8 bytes after its start and
// with at least 16 bytes of it up to their end. The 16 bytes that end with
// them are compared at once, which gives each column's kind (blank, digit)
// as one bit of a mask. The number is the one quickNumber takes, with at most
// 8 digits; anything else (an "&", an exponent letter, more digits, other
// columns) is declined. The whole digits and the digits after the point are
// each read as the word that ends with them, so they come right-aligned, and
// put side by side without the point: M of the rules, and k is minus the
// digits after the point, as in quickNumber. About 4.5 ns a number quicker
// than quickNumber on the sliced columns.
std::optional<float> quickSingleAt(TextView text, int start, int length) {
  if (start <= 8 || length < 1 || length > laneCount) return std::nullopt;
  const std::size_t columnsEnd = static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(length);
  if (columnsEnd > text.size() || columnsEnd < static_cast<std::size_t>(laneCount)) return std::nullopt;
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
  if (first == length) return 0.0f;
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
    if (columns[first] == '&') return std::nullopt;
    return 0.0f;
  }
  if (digitCount > 8) return std::nullopt;
  if (i < length) {
    const unsigned char after = static_cast<unsigned char>(columns[i]) | 0x20;  // E e D d
    if (after == 'e' || after == 'd') return std::nullopt;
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
  return negative ? -stored : stored;
}

#else

std::optional<float> quickSingleAt(TextView, int, int) { return std::nullopt; }

#endif

}  // namespace skymarks
