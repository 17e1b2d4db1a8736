// SPDX-License-Identifier: MIT
#include "text/text.h"

#include <algorithm>

#include "failure.h"

namespace skymarks {

TextView sliceText(TextView text, int start, int length) {
  if (start < 1 || length < 0) throw Failure(failure::badArgument);
  const int n = textLength(text);
  if (start > n) return TextView();
  const int count = std::min(length, n - start + 1);
  return TextView(text.data() + (start - 1), static_cast<size_t>(count));  // in range: no second check
}

void overlayText(std::span<char> target, int start, int length, TextView replacement) {
  if (start < 1 || length < 0) throw Failure(failure::badArgument);
  const int room = static_cast<int>(target.size()) - start + 1;
  const int count = std::min(std::min(textLength(replacement), length), room);
  // The replacement may be a view into the target itself: move, not copy.
  if (count >= 1) Text::traits_type::move(target.data() + (start - 1), replacement.data(), static_cast<size_t>(count));
}

void overlayText(Text& target, int start, int length, TextView replacement) {
  overlayText(std::span<char>(target), start, length, replacement);
}

TextView leftText(TextView text, int count) {
  if (count < 0) throw Failure(failure::badArgument);
  return text.substr(0, static_cast<size_t>(std::min(count, textLength(text))));
}

namespace {
unsigned char upperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 0x84:
      return 0x8E;  // a with diaeresis
    case 0x94:
      return 0x99;  // o with diaeresis
    case 0x81:
      return 0x9A;  // u with diaeresis
    case 0x82:
      return 0x90;  // e with acute accent
    case 0xA4:
      return 0xA5;  // n with tilde
    case 0x86:
      return 0x8F;  // a with ring
    case 0x87:
      return 0x80;  // c with cedilla
    default:
      return c;
  }
}
}  // namespace

Text upperText(TextView text) {
  Text result(text);
  for (char& c : result) c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
  return result;
}

int textLength(TextView text) { return static_cast<int>(text.size()); }

bool textEquals(TextView left, TextView right) { return left == right; }

Text joinText(TextView left, TextView right) {
  if (left.size() + right.size() > static_cast<size_t>(maxTextLength)) throw Failure(failure::textTooLong);
  Text result;
  result.reserve(left.size() + right.size());
  result.append(left);
  result.append(right);
  return result;
}

}  // namespace skymarks
