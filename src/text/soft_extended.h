// SPDX-License-Identifier: MIT
// The extended format computed in software: sign, 64-bit significand,
// exponent of the extended range, and every operation rounded to nearest,
// ties to even, with gradual underflow, exactly as the hardware format does.
// It is the program's Extended type where long double is not that format, or
// when SKYMARKS_SOFT_EXTENDED is defined. Included by text/number.h; use that.
// It stands below the numbers: it includes nothing of theirs.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace skymarks {

/// What an extended value is made of.
enum class ExtendedKind { zero, finite, infinite, notANumber };

/// One extended value. A finite value is significand x 2^exponent with the
/// significand's top bit set; it always lies on the grid of the extended
/// format (subnormal values included, held normalized).
struct SoftExtended {
  ExtendedKind kind = ExtendedKind::zero;
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;

  constexpr SoftExtended() = default;

  /// Exact for every integer of up to 64 bits.
  template <std::integral T>
  constexpr SoftExtended(T value) {  // implicit, like the conversions of the hardware type
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if constexpr (std::is_signed_v<T>) {
      if (value < 0) {
        negative = true;
        magnitude = std::uint64_t{0} - magnitude;
      }
    }
    if (magnitude != 0) {
      const int shift = std::countl_zero(magnitude);
      kind = ExtendedKind::finite;
      significand = magnitude << shift;
      exponent = -shift;
    }
  }

  /// Exact for float and double (and a long double no wider than 64 bits).
  template <std::floating_point T>
    requires(std::numeric_limits<T>::digits <= 64 && std::numeric_limits<T>::radix == 2)
  SoftExtended(T value) : SoftExtended(fromBinary(static_cast<long double>(value))) {}

  /// significand (top bit set) x 2^exponent, taken as it is.
  static constexpr SoftExtended fromParts(bool negative, std::uint64_t significand, int exponent) {
    SoftExtended e;
    e.kind = ExtendedKind::finite;
    e.negative = negative;
    e.significand = significand;
    e.exponent = exponent;
    return e;
  }

 private:
  static SoftExtended fromBinary(long double value);  // exact: value has at most 64 bits
};

/// significand bits hi:lo (128 bits), plus a sticky bit for anything nonzero
/// below them, times 2^exponent, rounded to the extended format.
SoftExtended roundSoftExtended(bool negative, std::uint64_t hi, std::uint64_t lo, bool sticky, int exponent);

SoftExtended operator-(const SoftExtended& value);
SoftExtended operator+(const SoftExtended& left, const SoftExtended& right);
SoftExtended operator-(const SoftExtended& left, const SoftExtended& right);
SoftExtended operator*(const SoftExtended& left, const SoftExtended& right);
SoftExtended operator/(const SoftExtended& left, const SoftExtended& right);
inline SoftExtended& operator+=(SoftExtended& left, const SoftExtended& right) { return left = left + right; }
inline SoftExtended& operator-=(SoftExtended& left, const SoftExtended& right) { return left = left - right; }
inline SoftExtended& operator*=(SoftExtended& left, const SoftExtended& right) { return left = left * right; }
inline SoftExtended& operator/=(SoftExtended& left, const SoftExtended& right) { return left = left / right; }

/// IEEE comparison: zeros of both signs are equal, a NaN is unordered.
std::partial_ordering operator<=>(const SoftExtended& left, const SoftExtended& right);
bool operator==(const SoftExtended& left, const SoftExtended& right);

/// Rounded to the nearest 32-bit float, ties to even; raises 6 past the
/// largest one (and for an infinity or a NaN).
float softToSingle(const SoftExtended& value);

/// Rounded to the nearest whole number, ties to even; raises 6 outside
/// -32,768 to 32,767.
std::int16_t softToWholeNumber(const SoftExtended& value);

}  // namespace skymarks
