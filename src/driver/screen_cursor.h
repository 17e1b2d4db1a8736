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

/// `bytes` as a terminal is to show them: each byte as shownAs gives it, line
/// ends kept.
Text shownOnTerminal(TextView bytes);

/// Appends to `out` the bytes that show `bytes` at the cursor and moves the
/// column along, wrapping at `width`. On a terminal every byte but a line end
/// that is not printable ASCII is shown as '?', so it takes one column and
/// cannot move the cursor or start a sequence. Nothing is written.
void placeText(ScreenCursor& cursor, TextView bytes, int width, Text& out);

/// Writes `out`, placed from the cursor, to the cursor's screen in one
/// write, and moves the cursor to `after`. A write that fails leaves the
/// cursor in the first column of a fresh row, since where the screen's own
/// cursor stands is not known any more: what is written after (a message that
/// another screen takes) starts a line of its own.
void writeAtCursor(ScreenCursor& cursor, TextView out, const ScreenCursor& after);

/// placeText, written to the cursor's screen in one write.
void showText(ScreenCursor& cursor, TextView bytes, int width);

/// The width of the cursor's screen now.
int screenWidth(const ScreenCursor& cursor);

/// True when the cursor stands in the first column.
bool atLineStart(const ScreenCursor& cursor);

}  // namespace skymarks
