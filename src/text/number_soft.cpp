// SPDX-License-Identifier: MIT
// The extended format's back end where it is computed in software
// (number.h, soft_extended.h): its values taken apart, made and stored.
#include "text/number.h"

#if defined(SKYMARKS_SOFT_EXTENDED)

namespace skymarks {

ExtendedParts extendedParts(Extended value) {
  if (value.kind != ExtendedKind::finite) return {value.kind, value.negative, 0, 0};
  return {ExtendedKind::finite, value.negative, value.significand, value.exponent};
}

Extended makeExtended(bool negative, std::uint64_t significand, int exponent) {
  return roundSoftExtended(negative, 0, significand, false, exponent);
}

float toSingle(Extended value) { return softToSingle(value); }

WholeNumber toWholeNumber(Extended value) { return softToWholeNumber(value); }

}  // namespace skymarks

#endif
