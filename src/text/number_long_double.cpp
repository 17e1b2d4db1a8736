// SPDX-License-Identifier: MIT
// The extended format's back end where it is long double (number.h): the
// hardware rounds every operation, and these take its values apart, make them
// and store them.
#include "text/number.h"

#if !defined(SKYMARKS_SOFT_EXTENDED)

#include <cmath>

#include "failure.h"

namespace skymarks {

ExtendedParts extendedParts(Extended value) {
  switch (std::fpclassify(value)) {
    case FP_ZERO:
      return {ExtendedKind::zero, std::signbit(value), 0, 0};
    case FP_INFINITE:
      return {ExtendedKind::infinite, std::signbit(value), 0, 0};
    case FP_NAN:
      return {ExtendedKind::notANumber, std::signbit(value), 0, 0};
    default:
      break;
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

}  // namespace skymarks

#endif
