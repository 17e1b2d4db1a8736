// SPDX-License-Identifier: MIT
// Fuzz target for the text and number helpers. The input's first four bytes
// give a start column and a length (16-bit, signed: negative and zero
// columns included); the rest is split at its first byte value 0x1F into a
// text and a replacement. Whatever the input, no operation may crash, and:
// parseNumber gives a finite value and the value of the rules step by step,
// singleAt stores what the rules store, toSingle stores it or raises 6,
// overlayText keeps the target's length, and slices are never longer than
// asked for.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "failure.h"
#include "text/number.h"
#include "text/text.h"

using namespace skymarks;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "text_fuzz: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

int wholeAt(const std::uint8_t* data) { return static_cast<std::int16_t>(data[0] | data[1] << 8); }

// Runs `operation`; true when it succeeded, false when it raised `expected`.
// Any other failure is a fault.
template <typename Operation>
bool runs(Operation operation, int expected, const char* what) {
  try {
    operation();
    return true;
  } catch (const Failure& f) {
    if (f.number != expected) fail(what);
    return false;
  }
}

bool sameBits(const ExtendedParts& a, const ExtendedParts& b) {
  return a.kind == b.kind && a.negative == b.negative && a.significand == b.significand && a.exponent == b.exponent;
}

// The stored value of the columns, or failure 6's number, by `store`.
template <typename Store>
std::int64_t storedOrFailure(Store store) {
  try {
    float value = store();
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  } catch (const Failure& f) {
    return -f.number;
  }
}

void number(TextView text) {
  const Extended value = parseNumber(text);
  check(sameBits(extendedParts(value), extendedParts(parseNumberReference(text))),
        "parseNumber differs from the rules step by step");
  const ExtendedParts parts = extendedParts(value);
  check(parts.kind == ExtendedKind::zero || parts.kind == ExtendedKind::finite, "parseNumber is not finite");
  float stored = 0;
  if (runs([&] { stored = toSingle(value); }, failure::overflow, "toSingle raised other than 6")) {
    check(std::isfinite(stored), "toSingle stored a value that is not finite");
    // A stored value converts back without loss and stores as itself.
    check(toSingle(static_cast<Extended>(stored)) == stored, "toSingle of a stored value changed it");
  }
  // A stored value's whole number is within 16 bits or raises 6.
  runs([&] { toWholeNumber(static_cast<Extended>(stored)); }, failure::overflow, "toWholeNumber raised other than 6");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(maxTextLength) + 4) return 0;
  const TextView whole(reinterpret_cast<const char*>(data), size);
  number(whole);
  if (size < 4) return 0;
  const int start = wholeAt(data);
  const int length = wholeAt(data + 2);
  const TextView rest = whole.substr(4);
  const std::size_t split = rest.find('\x1F');
  const TextView text = rest.substr(0, split);
  const TextView replacement = split == TextView::npos ? TextView() : rest.substr(split + 1);
  number(text);
  const bool badColumns = start < 1 || length < 0;

  TextView slice;
  if (runs([&] { slice = sliceText(text, start, length); }, failure::badArgument, "sliceText raised other than 5")) {
    check(!badColumns, "sliceText accepted bad columns");
    check(textLength(slice) <= length, "sliceText longer than asked");
    const int expected = start > textLength(text) ? 0 : std::min(length, textLength(text) - start + 1);
    check(textLength(slice) == expected, "sliceText has the wrong length");
    check(expected == 0 || slice.data() == text.data() + (start - 1), "sliceText from the wrong column");
    number(slice);
    check(storedOrFailure([&] { return singleAt(text, start, length); }) ==
              storedOrFailure([&] { return toSingle(parseNumberReference(slice)); }),
          "singleAt stores other than the rules");
  } else {
    check(badColumns, "sliceText raised on good columns");
  }

  TextView left;
  if (runs([&] { left = leftText(text, length); }, failure::badArgument, "leftText raised other than 5")) {
    check(length >= 0, "leftText accepted a negative count");
    check(textLength(left) <= length && textLength(left) <= textLength(text), "leftText longer than asked");
    check(textEquals(left, text.substr(0, static_cast<std::size_t>(textLength(left)))), "leftText is no prefix");
  } else {
    check(length < 0, "leftText raised on a count of 0 or more");
  }

  const Text before(text);
  Text target(text);
  if (runs([&] { overlayText(target, start, length, replacement); }, failure::badArgument,
           "overlayText raised other than 5")) {
    check(!badColumns, "overlayText accepted bad columns");
    check(target.size() == before.size(), "overlayText changed the length");
    for (std::size_t i = 0; i < target.size(); ++i) {
      const long column = static_cast<long>(i) + 1;
      const bool written = column >= start && column - start < length &&
                           column - start < static_cast<long>(replacement.size());
      const char want = written ? replacement[static_cast<std::size_t>(column - start)] : before[i];
      check(target[i] == want, "overlayText wrote the wrong byte");
    }
  } else {
    check(badColumns, "overlayText raised on good columns");
    check(target == before, "overlayText changed the target while raising");
  }
  // Overlaying a part of the target onto itself.
  if (!badColumns && !target.empty()) {
    Text self(target);
    overlayText(self, start, length, sliceText(self, 1, length));
    check(self.size() == target.size(), "overlayText from itself changed the length");
  }

  const Text upper = upperText(text);
  check(upper.size() == text.size(), "upperText changed the length");
  check(textEquals(upperText(upper), upper), "upperText of an upper-cased text changed it");

  Text joined;
  if (runs([&] { joined = joinText(text, replacement); }, failure::textTooLong, "joinText raised other than 15")) {
    check(text.size() + replacement.size() <= static_cast<std::size_t>(maxTextLength), "joinText too long");
    check(joined.size() == text.size() + replacement.size(), "joinText has the wrong length");
    check(textEquals(leftText(joined, textLength(text)), text), "joinText lost the left text");
  } else {
    check(text.size() + replacement.size() > static_cast<std::size_t>(maxTextLength), "joinText raised too early");
  }
  check(textEquals(text, before) && textEquals(before, text), "a text does not equal its copy");
  return 0;
}
