// SPDX-License-Identifier: MIT
// The bottom room of the console: a screen and the column its cursor stands
// in, what a byte shows as there, and the terminal's deferred wrap. The line
// editor and the console's questions and printing stand on it; it knows of
// neither.
#pragma once

#include "platform/screen.h"
#include "text/text.h"

namespace skymarks {

/// A screen and the column its cursor stands in: 1 to the width, or one past
/// the width while the terminal waits to wrap after the last column.
struct ScreenCursor {
  Screen* screen = nullptr;
  int column = 1;
  // The cursor's row was reached by wrapping past the last column, not by a
  // line end: a terminal that rewraps its lines on a resize may join it to the
  // row above.
  bool rowContinues = false;
};

/// How a byte is shown on a terminal: printable ASCII as itself, others as '?'.
char shownAs(unsigned char byte);

/// The length of the character that starts at byte `at` of `bytes`: on a
/// screen whose text is UTF-8 (`utf8`) a well-formed sequence is one
/// character, otherwise each byte is.
size_t characterLengthAt(TextView bytes, size_t at, bool utf8);

/// The number of characters, and so of columns, of `bytes` (no line end in them).
int characterCount(TextView bytes, bool utf8);

/// How one character (its bytes, as characterLengthAt parts them) is shown
/// on a terminal: printable ASCII as itself; where the text is UTF-8 a
/// character beyond ASCII that takes one cell as itself too (not a C1
/// control, a joining mark, a wide East Asian character, one beyond U+FFFF or
/// U+FFFD, which stands for bytes that were no character); every other as one
/// '?', so that each character takes one cell.
Text shownCharacter(TextView character, bool utf8);

/// `bytes` as a terminal is to show them: each character as shownCharacter
/// gives it, line ends kept.
Text shownOnTerminal(TextView bytes, bool utf8 = false);

/// Appends to `out` the bytes that show `bytes` at the cursor and moves the
/// column along, wrapping at `width`. On a terminal every character but a
/// line end is shown as shownCharacter gives it, so it takes one column and
/// cannot move the cursor or start a sequence. Nothing is written.
void placeText(ScreenCursor& cursor, TextView bytes, int width, Text& out);

/// Writes `out`, placed from the cursor, to the cursor's screen in one
/// write, and moves the cursor to `after`. A write that fails leaves the
/// cursor in the first column of a fresh row, since where the screen's own
/// cursor stands is not known any more: what is written after (a message that
/// another screen takes) starts a line of its own.
void writeAtCursor(ScreenCursor& cursor, TextView out, const ScreenCursor& after);

/// The columns `bytes` take on the cursor's screen (no line end in them).
int columnsOn(const ScreenCursor& cursor, TextView bytes);

/// placeText, written to the cursor's screen in one write.
void showText(ScreenCursor& cursor, TextView bytes, int width);

/// The width of the cursor's screen now.
int screenWidth(const ScreenCursor& cursor);

/// True when the cursor stands in the first column.
bool atLineStart(const ScreenCursor& cursor);

}  // namespace skymarks
