// SPDX-License-Identifier: MIT
#include "text/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "failure.h"

namespace skymarks {
namespace {

// The failure number an operation raises, 0 when it succeeds.
int failureOf(const std::function<void()>& operation) {
  // Only a Failure is turned into its number; an exception of another type passes through and
  // fails the test. Returning 0 for success lets a table of cases use 0 for "no failure expected".
  try {
    operation();
  } catch (const Failure& f) {
    return f.number;
  }
  return 0;
}

// A start and length pair for the loops over bad arguments. Only the first element of such a list
// has to name the type.
struct Columns {
  int start, length;
};

// The length is cut to what is left: from column 5 of six bytes, 12 becomes 2 and gives "EF". A
// start beyond the end, such as 7 or 60, gives an empty text and is no failure.
TEST(SliceText, TakesColumnsAndNeverPads) {
  struct Case {
    int start, length;
    const char* expected;
  } cases[] = {
      {1, 3, "ABC"}, {5, 12, "EF"}, {6, 1, "F"}, {1, 6, "ABCDEF"}, {1, 32767, "ABCDEF"}, {2, 4, "BCDE"},
      {7, 1, ""},    {60, 9, ""},   {3, 0, ""},  {7, 0, ""},       {32767, 32767, ""},
  };
  const Text text = "ABCDEF";
  for (const Case& c : cases) {
    EXPECT_EQ(sliceText(text, c.start, c.length), c.expected) << c.start << "," << c.length;
  }
  EXPECT_EQ(sliceText("", 1, 5), "");
  EXPECT_EQ(sliceText("", 1, 0), "");
}

// The pair 60, -1 pins the order of the checks: a negative length must fail even where the start
// alone would give an empty result.
TEST(SliceText, RaisesFiveOnBadColumns) {
  for (const Columns c : {Columns{0, 1}, {1, -1}, {-5, 3}, {0, -1}, {60, -1}}) {
    EXPECT_EQ(failureOf([&] { sliceText("ABCDEF", c.start, c.length); }), failure::badArgument)
        << c.start << "," << c.length;
  }
  // Also on the empty text, where the start column lies beyond the end anyway.
  EXPECT_EQ(failureOf([] { sliceText("", 0, 0); }), failure::badArgument);
}

TEST(SliceText, KeepsEveryByteValue) {
  // The explicit size is needed because the zero byte would otherwise end the literal. The literal
  // is split before "b" since b is a hex digit and would be read as part of the \x1A escape.
  const Text text(
      "a\0\xFF\r\n\x1A"
      "b",
      7);
  EXPECT_EQ(sliceText(text, 2, 5), Text("\0\xFF\r\n\x1A", 5));
}

// The smallest of length, replacement size and room decides. At column 5 of six bytes the room is
// 2, so "xyz" writes only "xy". At column 7 the room is 0 and at 60 it is negative, and nothing is
// written.
TEST(OverlayText, WritesInPlaceAndNeverChangesTheLength) {
  struct Case {
    const char* target;
    int start, length;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"ABCDEF", 2, 3, "xyz12", "AxyzEF"},
      {"ABCDEF", 5, 3, "xyz", "ABCDxy"},
      {"ABCDEF", 6, 3, "xyz", "ABCDEx"},
      {"ABCDEF", 7, 3, "xyz", "ABCDEF"},
      {"ABCDEF", 60, 3, "xyz", "ABCDEF"},
      {"ABCDEF", 2, 12, "xy", "AxyDEF"},
      {"ABCDEF", 2, 0, "xyz", "ABCDEF"},
      {"ABCDEF", 1, 6, "", "ABCDEF"},
      {"ABCDEF", 1, 32767, "123456789", "123456"},
      {"", 1, 3, "xyz", ""},
      {"", 1, 0, "", ""},
      {"ABCDEF", 32767, 32767, "xyz", "ABCDEF"},
  };
  for (const Case& c : cases) {
    // Each case needs its own copy, as overlayText writes in place.
    Text target = c.target;
    overlayText(target, c.start, c.length, c.replacement);
    EXPECT_EQ(target, c.expected) << "'" << c.target << "' " << c.start << "," << c.length << ",'" << c.replacement
                                  << "'";
  }
}

TEST(OverlayText, RaisesFiveAndLeavesTheTargetUnchanged) {
  for (const Columns c : {Columns{0, 3}, {1, -1}, {-1, 3}, {7, -1}}) {
    Text target = "ABCDEF";
    EXPECT_EQ(failureOf([&] { overlayText(target, c.start, c.length, "xyz"); }), failure::badArgument)
        << c.start << "," << c.length;
    EXPECT_EQ(target, "ABCDEF");
  }
}

TEST(OverlayText, ReplacementMayBeAPartOfTheTarget) {
  Text target = "ABCDEFGH";
  // A plain copy from front to back would read bytes it had just written and give "ABABABAH".
  overlayText(target, 3, 5, sliceText(target, 1, 5));  // overlapping, moving right
  EXPECT_EQ(target, "ABABCDEH");
  target = "ABCDEFGH";
  // The opposite overlap, where copying from back to front would go wrong. Together the two cases
  // require a move that works in both directions.
  overlayText(target, 1, 5, sliceText(target, 3, 5));  // overlapping, moving left
  EXPECT_EQ(target, "CDEFGFGH");
}

TEST(LeftText, TakesTheFirstCharacters) {
  struct Case {
    const char* text;
    int count;
    const char* expected;
  } cases[] = {
      {"yes", 1, "y"}, {"", 1, ""}, {"ab", 5, "ab"}, {"ab", 2, "ab"}, {"ab", 0, ""}, {"", 0, ""}, {"abc", 32767, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(leftText(c.text, c.count), c.expected) << c.text << "," << c.count;
  EXPECT_EQ(failureOf([] { leftText("abc", -1); }), failure::badArgument);
  // A negative count fails even when there is nothing to take.
  EXPECT_EQ(failureOf([] { leftText("", -1); }), failure::badArgument);
}

TEST(UpperText, UpperCasesAsciiAndSevenCodePage437Letters) {
  EXPECT_EQ(upperText(leftText("yes", 1)), "Y");
  EXPECT_EQ(upperText("abcXYZ123"), "ABCXYZ123");
  EXPECT_EQ(upperText("abcdefghijklmnopqrstuvwxyz"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(upperText(""), "");
  struct Case {
    unsigned char from, to;
  } cases[] = {
      {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90}, {0xA4, 0xA5}, {0x86, 0x8F}, {0x87, 0x80},
  };
  for (const Case& c : cases) {
    // The unary plus turns the byte into an int, so that a failure prints its number and not a
    // character.
    EXPECT_EQ(upperText(Text(1, static_cast<char>(c.from))), Text(1, static_cast<char>(c.to))) << std::hex << +c.from;
  }
  // Every other byte is kept: check all 256, one text holding each.
  Text all;
  // Byte b stands at index b, so the index alone tells which input byte a result came from.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const Text upper = upperText(all);
  ASSERT_EQ(upper.size(), 256U);
  for (int b = 0; b < 256; ++b) {
    // The expected value is worked out from the table above and the a-z range, so a byte changed
    // by mistake shows up as well as a letter missed.
    int expected = b;
    if (b >= 'a' && b <= 'z') expected = b - 'a' + 'A';
    for (const Case& c : cases) {
      if (b == c.from) expected = c.to;
    }
    // char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<size_t>(b)]), expected) << std::hex << b;
  }
  // Among them: E1 (a German sharp s) and 8E (already upper case) stay.
  EXPECT_EQ(upperText("\xE1\x8E"), "\xE1\x8E");
}

TEST(TextEquals, ComparesBytesExactly) {
  struct Case {
    Text left, right;
    bool equal;
  } cases[] = {
      {"Y", "y", false},
      {"AB", "AB ", false},
      {"", "", true},
      {"", " ", false},
      {"AB", "AB", true},
      {"AB", "BA", false},
      {Text("a\0b", 3), Text("a\0c", 3), false},
      {Text("a\0", 2), "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textEquals(c.left, c.right), c.equal) << c.left << "|" << c.right;
    // Each pair is also tried the other way round, so a comparison that stops at the end of the
    // shorter left text would be caught.
    EXPECT_EQ(textEquals(c.right, c.left), c.equal) << c.right << "|" << c.left;
  }
}

TEST(TextLength, CountsBytes) {
  EXPECT_EQ(textLength(""), 0);
  // Zero bytes count like any others and do not end the text.
  EXPECT_EQ(textLength(Text("\0\0", 2)), 2);
  EXPECT_EQ(textLength(Text(maxTextLength, 'x')), 32750);
}

// The limit is met exactly and passed by one byte, with the excess on either side. The pair 32751
// and 0 shows that an operand already too long fails even when nothing is added to it.
TEST(JoinText, JoinsUpToTheLengthLimit) {
  EXPECT_EQ(joinText("AB", "CD"), "ABCD");
  EXPECT_EQ(joinText("", ""), "");
  EXPECT_EQ(joinText("", "x"), "x");
  struct Case {
    int left, right;
    int failure;
  } cases[] = {
      {32750, 0, 0},
      {0, 32750, 0},
      {16375, 16375, 0},
      {32749, 1, 0},
      {32751, 0, failure::textTooLong},
      {32750, 1, failure::textTooLong},
      {1, 32750, failure::textTooLong},
      {16375, 16376, failure::textTooLong},
      {32750, 32750, failure::textTooLong},
  };
  for (const Case& c : cases) {
    const Text left(static_cast<size_t>(c.left), 'L');
    const Text right(static_cast<size_t>(c.right), 'R');
    Text joined;
    EXPECT_EQ(failureOf([&] { joined = joinText(left, right); }), c.failure) << c.left << "+" << c.right;
    if (c.failure == 0) {
      EXPECT_EQ(joined, left + right);
    } else {
      // When joinText throws, the assignment never happens, so joined is still the empty text it
      // started as.
      EXPECT_TRUE(joined.empty());
    }
    EXPECT_EQ(left.size(), static_cast<size_t>(c.left));
    EXPECT_EQ(right.size(), static_cast<size_t>(c.right));
  }
}

}  // namespace
}  // namespace skymarks
