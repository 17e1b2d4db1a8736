#include "text/number.h"

#include <cmath>
#include <limits>

#include "failure.h"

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

Extended parseNumber(TextView text) {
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
      static const ExactPowers exact = makeExactPowers();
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

float singleAt(TextView text, int start, int length) { return toSingle(parseNumber(sliceText(text, start, length))); }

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
