// SPDX-License-Identifier: MIT
#include "text/number.h"
#include "text/bit_cast.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "failure.h"
#include "splitmix.h"

namespace skymarks {
namespace {

// Runs texts and hand-built extended values through the conversions and compares the results bit
// by bit, so that zero and minus zero differ and no rounding error is tolerated. The table tests
// send a text through parseNumber and toSingle and compare either the 32-bit pattern or the
// failure number. Two larger tests feed generated texts both to the public readings and to
// parseNumberReference, which serves as the measure. The remaining tests skip the text and give
// toSingle, toWholeNumber and powerOfTen their arguments directly. The random texts come from
// fixed seeds.
std::uint32_t bitsOf(float value) { return bitCast<std::uint32_t>(value); }

// The stored 32-bit pattern of a text's number, or the failure number.
struct Stored {
  // Empty when the conversion raised; in that case `failure` holds the number raised, and
  // otherwise `failure` stays 0.
  std::optional<std::uint32_t> bits;
  int failure = 0;
};

// Only toSingle stands inside the try, because parseNumber is meant to take every text. A Failure
// from the parsing would escape and end the test instead of passing for an expected overflow.
Stored storedNumber(const Text& text) {
  const Extended value = parseNumber(text);
  try {
    return {bitsOf(toSingle(value)), 0};
  } catch (const Failure& f) {
    return {std::nullopt, f.number};
  }
}

// Makes a text readable in a failure message: printable ASCII stays as it is and any other byte
// becomes two hex digits, a tab "\x09". The bytes are taken as unsigned, or 0x80 would be negative
// where char is signed and would pick a hex digit outside the table.
std::string shown(const Text& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return "'" + out + "'";
}

constexpr std::uint32_t zero = 0x00000000;
constexpr std::uint32_t minusZero = 0x80000000;
// The exponent field is 127 + 127 = 254 and the fraction is 0. This is what a number stores when
// its decimal scale reaches 4933, in place of an overflow.
constexpr std::uint32_t twoTo127 = 0x7F000000;

// One row of a table. The text is a C string, so it can't hold a NUL byte; a case that needs one
// builds its Text itself.
struct NumberCase {
  const char* text;
  std::uint32_t bits;  // the stored pattern, unless `failure` is set
  int failure = 0;
};

// Checks one row. With a failure expected, only its number is compared and `bits` is ignored. The
// ASSERT guards the dereference below it and leaves just this function, so the caller's loop goes
// on with the next row.
void expectStored(const NumberCase& c) {
  const Stored stored = storedNumber(c.text);
  if (c.failure != 0) {
    EXPECT_EQ(stored.failure, c.failure) << shown(c.text);
  } else {
    ASSERT_TRUE(stored.bits.has_value()) << shown(c.text) << " raised " << stored.failure;
    EXPECT_EQ(*stored.bits, c.bits) << shown(c.text) << std::hex << " stored 0x" << *stored.bits << ", expected 0x"
                                    << c.bits;
  }
}

// Blank, tab and line feed are skipped before a number. Carriage return, vertical tab and form
// feed are not: they end the reading before any digit, which gives 0.
TEST(ParseNumber, LeadingBytes) {
  const NumberCase cases[] = {
      {"  12.5", 0x41480000}, {"\t12.5", 0x41480000}, {"\n12.5", 0x41480000}, {" \t\n 12.5", 0x41480000},
      {"\r5", zero},          {"\v5", zero},          {"\f5", zero},
  };
  for (const NumberCase& c : cases) expectStored(c);
  // A NUL byte is a byte like any other and ends the skipping.
  EXPECT_EQ(storedNumber(Text("\0"
                              "5",
                              2))
                .bits,
            zero);
}

// Without a digit the result is plain zero, even after a minus. One sign at most is taken, so
// "+-5" stops at the second one, and an exponent letter counts only after a digit.
TEST(ParseNumber, NoNumberGivesZero) {
  for (const char* text :
       {"", "   ", "abc", ".", "-", "+", "E5", "e5", "+-5", "-+5", "- 5", "..5", "-.", "+.E3", "&"}) {
    expectStored({text, zero});
  }
}

// The reading stops at the first byte that doesn't fit and keeps what it has: "1.2.3" is 1.2 and
// "1E2.5" is 100. In "0.0001E4" the three zeros after the point make p = -3, so k = 4 - 3 - 1 = 0
// and the value is 1. The 20-digit text keeps 18 digits and multiplies them by 10^2.
TEST(ParseNumber, DecimalForm) {
  const NumberCase cases[] = {
      {"+5", 0x40A00000},
      {".5", 0x3F000000},
      {"5.", 0x40A00000},
      {"-0.75", 0xBF400000},
      {"-.75", 0xBF400000},
      {"0.000", zero},
      {"000", zero},
      {"0.005", 0x3BA3D70A},
      {"1 2", 0x3F800000},
      {"12AB", 0x41400000},
      {"1.2.3", 0x3F99999A},
      {"1E3", 0x447A0000},
      {"2.5d-1", 0x3E800000},
      {"1E", 0x3F800000},
      {"1E+", 0x3F800000},
      {"1E-", 0x3F800000},
      {"1e2", 0x42C80000},
      {"1D2", 0x42C80000},
      {"1d+2", 0x42C80000},
      {"1.E2", 0x42C80000},
      {".1E3", 0x42C80000},
      {"1 E2", 0x3F800000},
      {"1E 2", 0x3F800000},
      {"1E2.5", 0x42C80000},
      {"1E0002", 0x42C80000},
      {"100E-2", 0x3F800000},
      {"0.0001E4", 0x3F800000},
      {"1x", 0x3F800000},
      {"32767", 0x46FFFE00},
      {"-32768", 0xC7000000},
      {"12345678901234567899", 0x5F2B54AA},
  };
  for (const NumberCase& c : cases) expectStored(c);
}

// Minus zero arises in different places: "-1E-5000" is already zero in the reading, as its scale
// is below the limit, while "-1E-50" is a nonzero extended value that becomes zero in toSingle.
TEST(ParseNumber, SignOfZero) {
  // A leading "-" negates the value, zero included; a sign alone is no number.
  const NumberCase cases[] = {
      {"-0", minusZero}, {"-0.000", minusZero}, {"-1E-5000", minusZero}, {"-1E-50", minusZero},
      {"-", zero},       {"-.", zero},          {"-E5", zero},
  };
  for (const NumberCase& c : cases) expectStored(c);
}

// The result doesn't grow steadily with the number. Up to scale 4932 the extended value is kept
// and toSingle raises overflow; from 4933 on the reading gives 2^127, which stores without
// failure. The scale is p + e, so "0.01E4933" has -1 + 4933 = 4932 and still raises. Written
// exponents are held at 9999, so a very long one can't overflow the int.
TEST(ParseNumber, RangeLimits) {
  const NumberCase cases[] = {
      {"1E39", 0, failure::overflow},
      {"-1E39", 0, failure::overflow},
      {"3.4028236E+38", 0, failure::overflow},
      {"1E4931", 0, failure::overflow},  // E10 = 4932: the largest scale kept in the extended format
      {"9.99999999999999999999E4931", 0, failure::overflow},
      {"3.4028235E+38", 0x7F7FFFFF},
      {"-3.4028235E+38", 0xFF7FFFFF},
      {"1E5000", twoTo127},
      {"1E99999", twoTo127},
      {"1E9999999999999999999", twoTo127},
      {"-1E5000", 0xFF000000},
      {"1E4932", twoTo127},  // E10 = 4933
      {"1E+4933", twoTo127},
      {"0.1E4933", twoTo127},               // E10 = 4933
      {"0.01E4933", 0, failure::overflow},  // E10 = 4932
      {"1E-5000", zero},
      {"1E-50", zero},
      {"1E-99999", zero},
      {"1.4E-45", 0x00000001},  // the smallest 32-bit subnormal
      {"0.7E-45", zero},        // just below half of it
      {"1E-40", 0x000116C2},
      {"3E-45", 0x00000002},
  };
  for (const NumberCase& c : cases) expectStored(c);
}

// The value is limited to 16 bits and then read as signed: &HFFFF is 65535 and gives -1, while
// &H10000 passes the limit and gives 0. The limit is on the value, not on the digit count, so
// leading zeros are fine. A digit too large for the base ends the number, as in "&B102", which is
// 2. A sign before "&" leaves no number.
TEST(ParseNumber, RadixForm) {
  const NumberCase cases[] = {
      {"&H1F", 0x41F80000},
      {"&h1f", 0x41F80000},
      {"&HFFFF", 0xBF800000},
      {"&H8000", 0xC7000000},
      {"&H7FFF", 0x46FFFE00},
      {"&O17", 0x41700000},
      {"&Q17", 0x41700000},
      {"&17", 0x41700000},
      {"&o17", 0x41700000},
      {"&B101", 0x40A00000},
      {"&b101", 0x40A00000},
      {"&B102", 0x40000000},
      {"&19", 0x3F800000},
      {"&H1G", 0x3F800000},
      {"&H10000", zero},
      {"&H", zero},
      {"&HZ", zero},
      {"&", zero},
      {"-&H10", zero},
      {"+&H10", zero},
      {"  &H3", 0x40400000},
      {"&H00000003", 0x40400000},
      {"&O177777", 0xBF800000},
      {"&O200000", zero},
      {"&HFFFFF", zero},
      {"&H 3", zero},
      {"&8", zero},
      {"&X1", zero},
  };
  for (const NumberCase& c : cases) expectStored(c);
}

// parseNumber reads the usual decimal number in one pass and hands every other
// form to the rules step by step; both must give the same extended value, bit
// for bit, on every text. The texts: every one of up to 4 bytes over the
// bytes that matter, catalog positions as they are written, and random texts
// around the 18 digits that the quick reading takes.
TEST(ParseNumber, QuickReadingMatchesTheRulesBitForBit) {
  // Compares the four parts instead of the values, since == would take minus zero for zero.
  // Returns the outcome so that the loops can count failures and stop at ten.
  const auto expectSame = [](const Text& text) {
    const ExtendedParts quick = extendedParts(parseNumber(text));
    const ExtendedParts rules = extendedParts(parseNumberReference(text));
    const bool same = quick.kind == rules.kind && quick.negative == rules.negative &&
                      quick.significand == rules.significand && quick.exponent == rules.exponent;
    EXPECT_TRUE(same) << shown(text) << std::hex << ": 0x" << quick.significand << " 2^" << std::dec << quick.exponent
                      << (quick.negative ? " negative" : "") << ", the rules 0x" << std::hex << rules.significand
                      << " 2^" << std::dec << rules.exponent << (rules.negative ? " negative" : "");
    return same;
  };
  // A braced list without a terminating NUL, so sizeof is exactly the 16 bytes to combine, and
  // length 4 gives 16^4 = 65536 texts.
  static constexpr char bytes[] = {' ', '\t', '\n', '\r', '+', '-', '.', '0', '1', '5', '9', 'E', 'd', '&', 'H', 'x'};
  long failures = 0;
  Text text;
  for (int length = 0; length <= 4; ++length) {
    long combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= static_cast<long>(sizeof bytes);
    for (long n = 0; n < combinations && failures < 10; ++n) {
      text.clear();
      // Takes n as a number in base 16 whose lowest digit picks the first byte: for length 2, n =
      // 0x21 gives bytes[1] and then bytes[2]. Length 0 has one combination, the empty text.
      for (long rest = n, i = 0; i < length; ++i, rest /= static_cast<long>(sizeof bytes)) {
        text += bytes[rest % static_cast<long>(sizeof bytes)];
      }
      failures += !expectSame(text);
    }
  }
  Random random{18750101};
  for (int n = 0; n < 200000 && failures < 10; ++n) {
    char position[32];
    // Scales the top 53 bits of the draw to a fraction below 1, then to the range from -200 up to
    // 200.
    const double value = (random.next() >> 11) * 0x1p-53 * 400 - 200;
    // Two layouts: four decimals, or five with a written plus sign. The 9 is a least width, so a
    // value such as -123.45678 takes ten columns.
    std::snprintf(position, sizeof position, random.chance(2) ? "%9.4f" : "%+9.5f", value);
    failures += !expectSame(position);
  }
  // The first 13 bytes are digits, with extra zeros to make leading and trailing zeros common; the
  // other six are the point, signs, blank and exponent letters. Lengths below 24 fall on both
  // sides of the 18-digit limit.
  static constexpr char numberBytes[] = "0123456789000.-+ Ee";
  for (int n = 0; n < 200000 && failures < 10; ++n) {
    text.assign(static_cast<size_t>(random.below(24)), '0');
    for (char& c : text) c = numberBytes[random.below(random.chance(4) ? 19 : 13)];
    failures += !expectSame(text);
  }
}

// singleAt reads a catalog position's columns 16 bytes at a time; it must
// store what the rules store for the same columns, bit for bit, or raise the
// same failure. Lines of random bytes that numbers are made of, and columns
// anywhere in them, also running past their end.
TEST(ParseNumber, SingleAtStoresWhatTheRulesStore) {
  // Takes a callable so that the conversion runs inside the try. Overflow becomes an empty result,
  // so two readings that both raise compare equal; any other failure number is reported.
  const auto stored = [](auto read) -> std::optional<std::uint32_t> {
    try {
      return bitsOf(read());
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, failure::overflow);
      return std::nullopt;
    }
  };
  // Halfway between two floats, and just beside: ties go to the even one.
  for (const char* columns : {"16777217", "16777219", "-16777219", "8388608.5", "8388609.5", "-8388609.5", "8388609.4",
                              "16777218", "33554435", "0.0000001", "99999999", "-.0000000", "4194304.25"}) {
    // The 12 blanks in front let the columns start past the eighth byte and end past the
    // sixteenth, which quickSingleAt requires; otherwise it would decline and the test would miss
    // it. The "  5.0" behind must not leak into the result.
    const Text text = Text(12, ' ') + columns + "  5.0";
    const int length = textLength(columns);
    EXPECT_EQ(bitsOf(singleAt(text, 13, length)), bitsOf(toSingle(parseNumberReference(columns)))) << columns;
  }
  // The first 16 bytes are digits, blanks, point and signs, the stuff of ordinary numbers. The
  // rest adds exponent letters, "&" and near misses: "/" and ":" are the ASCII neighbours of "0"
  // and "9", where a wrong digit comparison would show.
  static constexpr char numberBytes[] = "0123456789 .-+0 \t\nEed&Hx.9/:,";
  Random random{60689};
  long failures = 0;
  Text line;
  for (int n = 0; n < 400000 && failures < 10; ++n) {
    line.assign(static_cast<size_t>(random.below(41)), ' ');
    const int bytes = random.chance(3) ? 16 : static_cast<int>(sizeof numberBytes) - 1;
    for (char& c : line) c = numberBytes[random.below(bytes)];
    // Now and then one byte has its top bit set, which must not count as a digit in the comparison
    // of 16 bytes. The check for an empty line comes first, as there is no position to pick in it.
    if (!line.empty() && random.chance(20)) line[static_cast<size_t>(random.below(textLength(line)))] = '\x80';
    // The ranges go beyond what the 16-byte reading takes (starts up to 8, length 0, lengths 17
    // and 18), so its refusals are tested along with its results.
    const int start = random.between(1, 32);
    const int length = random.between(0, 18);
    const auto quick = stored([&] { return singleAt(line, start, length); });
    const auto rules = stored([&] { return toSingle(parseNumberReference(sliceText(line, start, length))); });
    if (quick != rules) {
      ++failures;
      // In the message 0xDEAD marks a side that raised instead of storing.
      ADD_FAILURE() << shown(line) << " from " << start << " for " << length << std::hex << ": 0x"
                    << quick.value_or(0xDEAD) << ", the rules 0x" << rules.value_or(0xDEAD);
    }
  }
}

// The extended value itself, before storing.
TEST(ParseNumber, ExtendedValueBeforeStoring) {
  // These cases look at all 64 bits of the significand, since storing keeps only 24 and would hide
  // an error in the lower ones. "12E-4934" has scale 2 - 4934 = -4932, still inside the limit, so
  // its zero comes from the infinite divisor 10^4934 and not from the scale check.
  struct Case {
    const char* text;
    ExtendedParts parts;
  } cases[] = {
      // Truncated to 18 significant digits, not rounded.
      {"12345678901234567899", extendedParts(static_cast<Extended>(12345678901234567800ULL))},
      {"9999999999999999999", extendedParts(static_cast<Extended>(9999999999999999990ULL))},
      // 99999999999999999900 needs 67 bits: half way, it goes to the even 64-bit neighbour.
      {"99999999999999999999", {ExtendedKind::finite, false, 12499999999999999988ULL, 3}},
      {"0.1", {ExtendedKind::finite, false, 0xCCCCCCCCCCCCCCCDULL, -67}},
      {"1E27", extendedParts(makeExtended(false, 0xCECB8F27F4200F3AULL, 26))},
      // One scale beyond 1E-4932 (an extended subnormal), 10^4933 is beyond
      // the extended range and the value is 0.
      {"1E-4933", {ExtendedKind::zero, false, 0, 0}},
      {"12E-4934", {ExtendedKind::zero, false, 0, 0}},
      {"-0", {ExtendedKind::zero, true, 0, 0}},
      {"1E5000", {ExtendedKind::finite, false, 0x8000000000000000ULL, 64}},
  };
  for (const Case& c : cases) {
    const ExtendedParts got = extendedParts(parseNumber(c.text));
    EXPECT_EQ(got.kind, c.parts.kind) << c.text;
    EXPECT_EQ(got.negative, c.parts.negative) << c.text;
    EXPECT_EQ(got.significand, c.parts.significand) << c.text << std::hex << " 0x" << got.significand;
    EXPECT_EQ(got.exponent, c.parts.exponent) << c.text;
  }
  const ExtendedParts tiny = extendedParts(parseNumber("1E-4932"));
  EXPECT_EQ(tiny.kind, ExtendedKind::finite);
  // The significand is normalized with its top bit at 63, so exponent + 63 is the power of two of
  // the leading bit.
  EXPECT_LT(tiny.exponent + 63, -16382) << "below the smallest normal extended value";
}

// Stored values from extended values built bit by bit.
TEST(ToSingle, RoundsToNearestEven) {
  // With the top bit set, an exponent written N - 64 puts the value from 2^(N-1) up to 2^N, and
  // one written N - 63 gives the leading bit the weight 2^N. `bits` is the pattern of the positive
  // value.
  struct Case {
    const char* what;
    std::uint64_t significand;
    int exponent;
    std::uint32_t bits;
    int failure = 0;
  } cases[] = {
      {"largest 32-bit value", 0xFFFFFF0000000000ULL, 128 - 64, 0x7F7FFFFF},
      {"just below half an ulp above it", 0xFFFFFF7FFFFFFFFFULL, 128 - 64, 0x7F7FFFFF},
      {"half an ulp above it (ties up to 2^128)", 0xFFFFFF8000000000ULL, 128 - 64, 0, failure::overflow},
      {"2^128", 0x8000000000000000ULL, 129 - 64, 0, failure::overflow},
      {"1E39", 0xBC143FA4E250EB31ULL, 130 - 64, 0, failure::overflow},
      {"2^127", 0x8000000000000000ULL, 128 - 64, twoTo127},
      {"2^24 + 1 ties to 2^24", 0x8000008000000000ULL, 25 - 64, 0x4B800000},
      {"2^24 + 3 ties to 2^24 + 4", 0x8000018000000000ULL, 25 - 64, 0x4B800002},
      {"2^24 + 1 + tiny rounds up", 0x8000008000000001ULL, 25 - 64, 0x4B800001},
      {"smallest normal", 0x8000000000000000ULL, -126 - 63, 0x00800000},
      {"largest subnormal", 0xFFFFFE0000000000ULL, -149 - 41, 0x007FFFFF},
      {"smallest subnormal", 0x8000000000000000ULL, -149 - 63, 0x00000001},
      {"half the smallest subnormal ties to 0", 0x8000000000000000ULL, -150 - 63, zero},
      {"just above half of it", 0x8000000000000001ULL, -150 - 63, 0x00000001},
      {"1.5 x smallest subnormal ties to 2", 0xC000000000000000ULL, -149 - 63, 0x00000002},
      {"2.5 x smallest subnormal ties to 2", 0xA000000000000000ULL, -148 - 63, 0x00000002},
      {"below the subnormals", 0x8000000000000000ULL, -200 - 63, zero},
      {"smallest extended subnormal", 1, -16445, zero},
  };
  for (const Case& c : cases) {
    // Rounding to nearest even is symmetric, so each row also serves for the negative value, with
    // just the sign bit added.
    for (const bool negative : {false, true}) {
      const Extended value = makeExtended(negative, c.significand, c.exponent);
      if (c.failure != 0) {
        try {
          toSingle(value);
          // Reached only when nothing was thrown; without it a missing failure would pass
          // unnoticed.
          ADD_FAILURE() << c.what << " did not raise";
        } catch (const Failure& f) {
          EXPECT_EQ(f.number, c.failure) << c.what;
        }
      } else {
        EXPECT_EQ(bitsOf(toSingle(value)), c.bits | (negative ? 0x80000000U : 0U))
            << c.what << " negative " << negative;
      }
    }
  }
  EXPECT_EQ(bitsOf(toSingle(static_cast<Extended>(3.4028235E+38F))), 0x7F7FFFFFU);
  // This decimal rounds to exactly 2^127, so the stored pattern can't tell it from a number whose
  // scale was too large.
  EXPECT_EQ(bitsOf(toSingle(parseNumber("1.7014118E+38"))), twoTo127);
}

TEST(ToWholeNumber, RoundsToNearestEvenWithinSixteenBits) {
  // The range is checked after rounding: 32767.5 goes to the even 32768 and raises, while -32768.5
  // goes to -32768 and fits. The neighbours of 2.5 differ from it in the last of 64 bits, so a
  // detour through double would turn them into ties.
  struct Case {
    const char* what;
    Extended value;
    int whole;
    int failure = 0;
  } cases[] = {
      {"13", 13, 13},
      {"49 + 9", static_cast<Extended>(49.0F) + 9, 58},
      {"5 x 12 - 11", static_cast<Extended>(5.0F) * 12 - 11, 49},
      {"2.5", 2.5, 2},
      {"3.5", 3.5, 4},
      {"-2.5", -2.5, -2},
      {"-3.5", -3.5, -4},
      {"0.5", 0.5, 0},
      {"-0.5", -0.5, 0},
      {"1.5", 1.5, 2},
      {"just below 2.5", makeExtended(false, 0x9FFFFFFFFFFFFFFFULL, -62), 2},
      {"just above 2.5", makeExtended(false, 0xA000000000000001ULL, -62), 3},
      {"32767", 32767, 32767},
      {"32767.5", 32767.5, 0, failure::overflow},
      {"32767.4999", 32767.4999, 32767},
      {"-32768", -32768, -32768},
      {"-32768.5", -32768.5, -32768},  // ties to the even -32768
      {"-32768.50001", -32768.50001, 0, failure::overflow},
      {"-32769", -32769, 0, failure::overflow},
      {"40000", 40000, 0, failure::overflow},
      {"65536", 65536, 0, failure::overflow},
      {"2^127", static_cast<Extended>(1.7014118E+38F), 0, failure::overflow},
      {"smallest extended subnormal", makeExtended(true, 1, -16445), 0},
  };
  for (const Case& c : cases) {
    if (c.failure != 0) {
      try {
        toWholeNumber(c.value);
        ADD_FAILURE() << c.what << " did not raise";
      } catch (const Failure& f) {
        EXPECT_EQ(f.number, c.failure) << c.what;
      }
    } else {
      EXPECT_EQ(toWholeNumber(c.value), c.whole) << c.what;
    }
  }
}

TEST(PowerOfTen, ExactUpToTenToThe27) {
  Extended exact = 1;
  for (int m = 0; m <= 27; ++m) {
    // 10^m as an integer product of exact factors; exact while it fits 64 bits
    // of significand, which 5^27 does.
    const ExtendedParts got = extendedParts(powerOfTen(m));
    const ExtendedParts want = extendedParts(exact);
    EXPECT_EQ(got.significand, want.significand) << m;
    EXPECT_EQ(got.exponent, want.exponent) << m;
    // After m = 27 this makes 10^28, whose factor 5^28 needs 66 bits and is rounded, but the loop
    // ends before comparing it.
    exact *= 10;
  }
  // 4932 is taken apart as 4096 + 836, with 10^4096 multiplied in last. The extended range ends
  // between 10^4932 and 10^4933.
  EXPECT_EQ(extendedParts(powerOfTen(4932)).kind, ExtendedKind::finite);
  EXPECT_EQ(extendedParts(powerOfTen(4933)).kind, ExtendedKind::infinite);
  EXPECT_EQ(extendedParts(powerOfTen(9000)).kind, ExtendedKind::infinite);
  try {
    powerOfTen(-1);
    ADD_FAILURE() << "powerOfTen(-1) did not raise";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, failure::badArgument);
  }
}

}  // namespace
}  // namespace skymarks
