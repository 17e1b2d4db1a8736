// SPDX-License-Identifier: MIT
// The keyboard: key events for the line editor when a person types at a
// terminal, bytes when the answers come from a pipe or a file, and the break.
#pragma once

#include <cstddef>

#include "platform/file_system.h"

namespace skymarks {

/// What one key, or one escape sequence, asks of the line editor.
enum class KeyKind {
  character,  // store and echo `character`
  eraseLast,  // Backspace or the Left arrow
  eraseAll,   // Esc
  enter,
  endOfInput,  // Ctrl+D: the end of input on an empty answer
  breakKey,    // Ctrl+C (Ctrl+Break): a keyboard break
  redisplay,   // the program was stopped and continued: the screen is not
               // what the editor left, show the prompt and the answer again
  none,        // a key that gives no character
};

struct Key {
  KeyKind kind = KeyKind::none;
  unsigned char character = 0;  // the byte a character key stores
  // A character beyond ASCII from a keyboard that reads Unicode (the Windows
  // console), stored as its UTF-8 bytes, one character of the answer; 0 for
  // a key that stores `character`.
  char32_t unicode = 0;
};

/// How the keyboard is set while the program runs.
enum class KeyboardMode {
  asFound,      // the terminal as it was found
  lineEditing,  // single keys, no echo by the terminal, Ctrl+C and Ctrl+Z as keys
  quiet,        // keys typed ahead are kept unechoed, CR as CR; Ctrl+C stays a break
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// True when a person types at a terminal (keys); otherwise the answers
  /// are read as bytes.
  virtual bool isTerminal() const = 0;
  /// True when the answers are UTF-8 (Windows: typed keys read as Unicode,
  /// piped lines made UTF-8): a character beyond ASCII, its sequence whole,
  /// is one character of an answer. Elsewhere every byte is one.
  virtual bool textIsUtf8() const { return false; }
  /// Sets the terminal for `mode`; asFound puts it back. Every ending of the
  /// program, signals included, puts it back too. A keyboard that is no
  /// terminal ignores it.
  virtual void setMode(KeyboardMode mode) = 0;
  /// Waits for the next key. Ctrl+Z stops the program where something can
  /// continue it, and gives redisplay once it has been. Raises the keyboard
  /// failures.
  virtual Key readKey() = 0;
  /// The bytes of piped answers: up to `size`, 0 only at the end of input.
  virtual size_t readBytes(char* buffer, size_t size) = 0;
  /// True once a break has been asked for (the key or from elsewhere).
  virtual bool breakRequested() = 0;
  /// True, once, when the break was a Ctrl+C that the terminal itself showed
  /// at the cursor (as ^C, while the program was not reading keys): the row
  /// it stands in is to be ended.
  virtual bool takeBreakShown() = 0;
};

}  // namespace skymarks
