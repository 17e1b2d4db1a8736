// SPDX-License-Identifier: MIT
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace skymarks {
namespace {

// Checks the UTF-8 writer and both readers against fixed bytes. The first test writes characters
// of each length, several at the borders between lengths, and reads them back; the second gives
// malformed input to utf8SequenceAt, which has to answer 0.
TEST(Utf8, EveryLengthWrittenAndReadBack) {
  const struct {
    char32_t character;
    const char* bytes;
  } cases[] = {
      {U'\u00e9', "\xc3\xa9"},
      {U'\u07ff', "\xdf\xbf"},
      {U'\u0800', "\xe0\xa0\x80"},
      {U'\u20ac', "\xe2\x82\xac"},
      {U'\uffff', "\xef\xbf\xbf"},
      {U'\U00010000', "\xf0\x90\x80\x80"},
      {U'\U0001F600', "\xf0\x9f\x98\x80"},
      {U'\U0010FFFF', "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    // The ASCII letter in front puts the sequence at byte 1, so a reader that ignored `at` would
    // fail.
    Text text = "a";
    appendUtf8(text, c.character);
    EXPECT_EQ(text, Text("a") + c.bytes) << static_cast<unsigned>(c.character);
    EXPECT_EQ(utf8SequenceAt(text, 1), text.size() - 1);
    EXPECT_EQ(utf8CharacterAt(text, 1), c.character);
  }
  // What is no character is written as U+FFFD.
  for (const char32_t none : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    Text text;
    appendUtf8(text, none);
    EXPECT_EQ(text, "\xef\xbf\xbd");
  }
}

// The rows reach different refusals: A9 and C0 fail as lead bytes, E2 82 for want of room, C3
// before a letter at the continuation check, and F0 80 80 80 only by its decoded value.
TEST(Utf8, OnlyAWellFormedSequenceIsOneCharacter) {
  const struct {
    const char* what;
    const char* bytes;
  } malformed[] = {
      {"ASCII", "a"},
      {"a continuation byte alone", "\xa9"},
      {"a lead byte at the end", "\xc3"},
      {"a lead byte before ASCII",
       "\xc3"
       "a"},
      {"a three-byte sequence cut", "\xe2\x82"},
      {"an overlong two-byte form", "\xc0\x80"},
      {"an overlong two-byte form of a letter", "\xc1\xa1"},
      {"an overlong three-byte form", "\xe0\x80\x80"},
      {"an overlong four-byte form", "\xf0\x80\x80\x80"},
      {"a surrogate half", "\xed\xa0\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
      {"no lead byte of UTF-8", "\xf8\x88\x80\x80\x80"},
      {"a Latin-1 e acute before a letter", "\xe9t\xe9"},
  };
  for (const auto& c : malformed) EXPECT_EQ(utf8SequenceAt(c.bytes, 0), 0u) << c.what;
  EXPECT_EQ(utf8SequenceAt("x\xc3\xa9", 1), 2u);
  // Index 3 equals the size of the text, the first offset refused by the bounds check.
  EXPECT_EQ(utf8SequenceAt("x\xc3\xa9", 3), 0u);  // past the end
}

}  // namespace
}  // namespace skymarks
