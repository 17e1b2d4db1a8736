// SPDX-License-Identifier: MIT
// UTF-8, where the system's text is UTF-8 (Windows): a character beyond ASCII
// is a sequence of two to four bytes, stored, shown and erased as one.
#pragma once

#include <cstddef>

#include "text/text.h"

namespace skymarks {

/// Appends the UTF-8 bytes of `character` to `text`; a code point that is
/// no character (a surrogate half, beyond U+10FFFF) as U+FFFD.
void appendUtf8(Text& text, char32_t character);

/// The length of the well-formed UTF-8 sequence of a character beyond ASCII
/// (2 to 4 bytes, no overlong form, no surrogate) that starts at byte `at`
/// of `text`; 0 when none starts there (an ASCII byte included).
size_t utf8SequenceAt(TextView text, size_t at);

/// The code point of the sequence utf8SequenceAt found at `at`.
char32_t utf8CharacterAt(TextView text, size_t at);

}  // namespace skymarks
