// SPDX-License-Identifier: MIT
// The rules of typed keys that every keyboard shares: the key a control
// character is, and the LF of a CR LF that belongs to the Enter before it.
#pragma once

#include <optional>

#include "platform/control_bytes.h"
#include "platform/keyboard.h"

namespace skymarks {

/// The key a typed control character is where the systems agree: CR and LF
/// are Enter, Ctrl+H erases the last character, Ctrl+C is the break, Ctrl+D
/// the end of input. Nothing for any other character. What the systems do
/// differently, each keyboard does itself: DEL (a terminal's Backspace, a
/// character in the Windows console, which has a Backspace key of its own),
/// Esc (a terminal's escape sequences begin with it; the console's Esc erases
/// the answer) and Ctrl+Z (a stop at a POSIX terminal, the console's end of
/// input).
std::optional<KeyKind> controlKey(char32_t character);

/// CR LF, which a terminal or a paste may send for Enter, is one Enter: the
/// LF right after a CR belongs to it. The LF is dropped when it is read,
/// never read with the CR, so that nothing after an Enter is read before the
/// next answer is asked for.
class CrLfEnter {
 public:
  /// Takes each key's character in turn (0 for a key that is none of CR and
  /// LF); true when it is the LF of a CR LF, to be dropped.
  bool isLineFeedOfEnter(char32_t character) {
    const bool joins = afterCarriageReturn_ && character == controlByte::lineFeed;
    afterCarriageReturn_ = character == controlByte::carriageReturn;
    return joins;
  }

 private:
  bool afterCarriageReturn_ = false;
};

}  // namespace skymarks
