// SPDX-License-Identifier: MIT
// Numeric conversions: the number at the start of a text, computed in the
// extended format (64-bit significand, round to nearest even), and the two
// conversions every stored number and every computed column pass through.
//
// The number of a text is read by the rules, step by step (the careful
// reading, number_steps.cpp); the usual texts are read quicker to the very
// same value, bit for bit (the quick readings, number_quick.cpp), and
// number.cpp chooses between them. The extended format has two back ends:
// long double where that is the format (number_long_double.cpp), else the
// software one (soft_extended.h, number_soft.cpp).
#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>

#include "text/text.h"

// The extended format is long double where that is the 64-bit-significand
// format; elsewhere, or when SKYMARKS_SOFT_EXTENDED is defined, it is
// computed in software and rounds exactly the same way.
#if !defined(SKYMARKS_SOFT_EXTENDED) && LDBL_MANT_DIG != 64
#define SKYMARKS_SOFT_EXTENDED 1
#endif
#include "text/soft_extended.h"

namespace skymarks {

#if defined(SKYMARKS_SOFT_EXTENDED)
using Extended = SoftExtended;
#else
/// The extended format: sign, 15-bit exponent, 64-bit significand.
using Extended = long double;
#endif

/// A 16-bit signed whole number: columns, lengths, counts, table indexes.
using WholeNumber = std::int16_t;

/// The value of the number at the start of `text` (after blanks, tabs and
/// line feeds): decimal with exponent, or the radix form "&H", "&O", "&Q",
/// "&B". 0 when there is none. Never fails.
Extended parseNumber(TextView text);

/// The same value, read by the rules step by step for every form: what
/// parseNumber gives for a text that no quick reading takes, and the
/// reference the quick readings are checked against.
Extended parseNumberReference(TextView text);

/// The quick reading of the usual decimal number (blanks, a sign, at most 18
/// digits with at most one point, no exponent) in one pass: the value the
/// rules give, or nothing for a text it leaves to them.
std::optional<Extended> quickNumber(TextView text);

/// `value` rounded to the nearest 32-bit float, ties to even. Raises 6 when
/// the rounded magnitude passes the largest 32-bit float.
float toSingle(Extended value);

/// The stored value of the number in the `length` columns of `text` from
/// column `start` on: toSingle(parseNumber(sliceText(text, start, length))).
float singleAt(TextView text, int start, int length);

/// The quick reading of a catalog position's columns (blanks, a sign, at most
/// 8 digits with at most one point), 16 bytes at a time where the processor
/// compares them so (SSE2): what singleAt stores, or nothing for columns it
/// leaves to parseNumber.
std::optional<float> quickSingleAt(TextView text, int start, int length);

/// `value` rounded to the nearest whole number, ties to even. Raises 6 outside
/// -32,768 to 32,767.
WholeNumber toWholeNumber(Extended value);

/// 10^m (m >= 0) in the extended format, built from the fixed table in the
/// fixed order (exact up to 10^27). Infinite when it lies beyond the extended
/// range. Raises 5 when m < 0.
Extended powerOfTen(int m);

/// An extended value taken apart: value = significand x 2^exponent with the
/// sign of `negative`. For a finite value the significand's top bit is set
/// (subnormal values are shown normalized too); for other kinds significand
/// and exponent are 0.
struct ExtendedParts {
  ExtendedKind kind;
  bool negative;
  std::uint64_t significand;
  int exponent;
};

ExtendedParts extendedParts(Extended value);

/// significand x 2^exponent with the given sign, rounded to the extended
/// format (exact whenever it fits).
Extended makeExtended(bool negative, std::uint64_t significand, int exponent);

}  // namespace skymarks
