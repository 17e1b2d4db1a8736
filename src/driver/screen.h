// The screen side of the console: items written to standard output at a
// tracked column of an 80-column console, and the audible signals.
#pragma once

#include <chrono>

#include "text/text.h"

namespace skymarks {

/// Where the cursor stands and where output goes.
struct Screen {
  int fd = 1;
  int column = 1;         // 1 to 80; past 80 only while a terminal defers its wrap
  bool isTerminal = false;
  bool toneSounding = false;
  std::chrono::steady_clock::time_point toneEnds;
};

/// A screen on `fd`, which is a terminal or not.
Screen makeScreen(int fd);

/// True when an item of `length` characters printed at `column` must start on
/// a new line: it would pass column 80 and is itself no longer than 80.
bool itemNeedsNewLine(int column, int length);

/// How a byte of a text is shown on a terminal: printable ASCII as itself,
/// any other byte as '?', so it takes exactly one column.
char shownAs(unsigned char byte);

/// Writes `bytes` and moves the column along (wrapping at 80). On a terminal
/// every byte but a line end that is not printable ASCII is shown as shownAs
/// gives it. Raises the screen failure when the output cannot take them.
void writeScreen(Screen& screen, TextView bytes);

/// Writes `bytes` that only move the cursor or blank cells (no character is
/// added); the cursor then stands in `column`.
void moveScreenCursor(Screen& screen, TextView bytes, int column);

/// printText's rule: a new line first when the item needs it, then the item.
void printItem(Screen& screen, TextView item);

/// Ends the current line.
void endScreenLine(Screen& screen);

/// The warning tone (the bell on a terminal), returning 8 ticks after it started.
void soundWarning(Screen& screen);

/// Starts a tone and returns; waitForToneEnd waits until its time is over.
void startTone(Screen& screen, int frequency, int ticks);
void waitForToneEnd(Screen& screen);

/// One clock tick: 1/18.2 of a second.
constexpr std::chrono::microseconds clockTick{54945};

}  // namespace skymarks
