// SPDX-License-Identifier: MIT
// The careful reading: the number at the start of a text read by the rules
// step by step, for every form (number.h), with the powers of ten built from
// the fixed table in the fixed order. parseNumber hands it every text that
// the quick reading does not take; the tests hold the quick readings to it.
#include <cstdint>
#include <type_traits>

#include "failure.h"
#include "text/number.h"

namespace skymarks {

namespace {

// significand x 2^exponent, exactly, when compiled: the hardware format scaled
// by twos, the software one taken as it is.
template <class T>
constexpr T exactly(std::uint64_t significand, int exponent) {
  if constexpr (std::is_same_v<T, long double>) {
    T value = static_cast<T>(significand);
    for (; exponent > 0; --exponent) value *= 2;
    for (; exponent < 0; ++exponent) value /= 2;
    return value;
  } else {
    return T::fromParts(false, significand, exponent);
  }
}

// 10^(8 x 2^j), j = 0..9, each the nearest extended value (ties to even).
constexpr Extended bigPowers[10] = {
    exactly<Extended>(0xBEBC200000000000, -37),    // 1e8
    exactly<Extended>(0x8E1BC9BF04000000, -10),    // 1e16
    exactly<Extended>(0x9DC5ADA82B70B59E, 43),     // 1e32
    exactly<Extended>(0xC2781F49FFCFA6D5, 149),    // 1e64
    exactly<Extended>(0x93BA47C980E98CE0, 362),    // 1e128
    exactly<Extended>(0xAA7EEBFB9DF9DE8E, 787),    // 1e256
    exactly<Extended>(0xE319A0AEA60E91C7, 1637),   // 1e512
    exactly<Extended>(0xC976758681750C17, 3338),   // 1e1024
    exactly<Extended>(0x9E8B3B5DC53D5DE5, 6740),   // 1e2048
    exactly<Extended>(0xC46052028A20979B, 13543),  // 1e4096
};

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

// 10^0 to 10^27, all exact in the extended format: what powerOfTen gives
// them, made once. The scale of nearly every number lies among them, and
// taking it from here instead of multiplying it out again halves the careful
// reading's time: 12 ns against 21 for a number with an exponent, 17 against
// 38 for a catalog position (bench/number_bench, x86-64, long double).
constexpr int exactPowerCount = 28;
struct ExactPowers {
  Extended values[exactPowerCount];
};

const ExactPowers& exactPowers() {
  static const ExactPowers powers = [] {
    ExactPowers made;
    for (int m = 0; m < exactPowerCount; ++m) made.values[m] = powerOfTen(m);
    return made;
  }();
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

  std::uint64_t m = 0;  // the first 18 significant digits
  int d = 0;            // significant digits read
  int p = 0;            // significant digits before the point (negative: zeros after it)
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
    // m has at most 18 digits, below 2^63: a signed conversion is exact.
    const Extended mantissa = static_cast<Extended>(static_cast<std::int64_t>(m));
    if (k == 0) {
      value = mantissa;
    } else if (k > -exactPowerCount && k < exactPowerCount) {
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

}  // namespace skymarks
