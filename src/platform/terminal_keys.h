// SPDX-License-Identifier: MIT
// The keys in the bytes a terminal sends: editing keys, Enter, Esc and the
// escape sequences of cursor keys, for any system whose keyboard is a terminal.
#pragma once

#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/typed_keys.h"

namespace skymarks {

/// The terminal's bytes, one at a time.
class TerminalBytes {
 public:
  virtual ~TerminalBytes() = default;
  /// The next byte, waiting at most `milliseconds` (-1: as long as it takes);
  /// nothing when the time is over. Raises the keyboard failures.
  virtual std::optional<unsigned char> nextByte(int milliseconds) = 0;
};

/// How long the rest of an escape sequence may take to arrive: an Esc with
/// nothing after it within this time is the Esc key itself.
constexpr int escapeWaitMilliseconds = 50;

/// Reads keys from terminal bytes. It keeps what one key leaves for the next:
/// bytes read ahead within an answer (never past its Enter), and whether an
/// LF would belong to the Enter before it.
class TerminalKeyDecoder {
 public:
  /// The next key. Ctrl+Z is a character (26) for the keyboard to act on. No
  /// byte after an Enter is read with it.
  Key readKey(TerminalBytes& bytes);

 private:
  std::optional<unsigned char> next(TerminalBytes& bytes, int milliseconds);
  Key afterEscape(TerminalBytes& bytes);
  Key controlSequence(TerminalBytes& bytes);

  std::string held_;  // bytes read ahead, the first keys to come
  CrLfEnter crLf_;
};

}  // namespace skymarks
