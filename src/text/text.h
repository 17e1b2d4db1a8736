// SPDX-License-Identifier: MIT
// Column-based text operations. A text is a byte string of 0 to 32,750 bytes,
// any byte value, no terminator, no character-set conversion; column 1 is the
// first byte. Texts are values: only overlayText changes a text, and never its
// length.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace skymarks {

using Text = std::string;
/// A read-only look at a text (or a part of one) that is not kept.
using TextView = std::string_view;

constexpr int maxTextLength = 32750;

/// At most `length` bytes of `text` from column `start` on; never padded.
/// The result is a view into `text`. Raises 5 when start < 1 or length < 0.
TextView sliceText(TextView text, int start, int length);

/// Writes the first min(length, replacement length, room left) bytes of
/// `replacement` into `target` from column `start`; the target's length never
/// changes. Raises 5 (target unchanged) when start < 1 or length < 0.
void overlayText(Text& target, int start, int length, TextView replacement);
/// The same over bytes held elsewhere (a line in a reader's block).
void overlayText(std::span<char> target, int start, int length, TextView replacement);

/// The first min(count, length) bytes of `text` (a view into it). Raises 5
/// when count < 0.
TextView leftText(TextView text, int count);

/// `text` with a-z and seven code page 437 letters upper-cased.
Text upperText(TextView text);

/// The number of bytes of `text`.
int textLength(TextView text);

/// True when both texts hold the same bytes (same length, case and blanks count).
bool textEquals(TextView left, TextView right);

/// `left` followed by `right`. Raises 15 when the result would exceed 32,750 bytes.
Text joinText(TextView left, TextView right);

}  // namespace skymarks
