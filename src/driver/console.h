// SPDX-License-Identifier: MIT
// The top room of the console, what the run and the dialog talk through:
// prompts and answers (edited by the line editor, or piped), printed items at
// the screen cursor, and the two tones. Each printed line goes out in one
// write.
#pragma once

#include "driver/line_editor.h"
#include "driver/screen_cursor.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "text/text.h"

namespace skymarks {

/// Thrown by a console operation that acts on a keyboard break (Ctrl+C): the
/// run then ends at once and silently.
struct KeyboardBreak {};

/// printText's rule: true when an item of `length` characters printed at
/// `column` must start on a new line: it would pass the last column and is
/// itself no longer than the width.
bool itemNeedsNewLine(int column, int length, int width);

/// What reading piped answers carries from one answer to the next.
struct PipedAnswers {
  bool started = false;  // a byte has been read: a byte-order mark no longer counts
  bool ended = false;    // a Ctrl-Z has ended the answers
};

/// The console over the system's keyboard, screen and clock.
struct Console {
  Console(Keyboard& k, Screen& s, Screen* e, Clock& c) : keyboard(k), cursor{&s, 1}, echo(e), clock(c) {}
  Keyboard& keyboard;
  ScreenCursor cursor;  // the screen of prompts and messages, and its column
  Screen* echo;         // where typed keys are echoed (may be the screen), or none
  Clock& clock;
  PipedAnswers piped;
};

/// Prints `prompt` as it is, reads one edited line (or one piped line), and
/// returns its first answer item.
Text promptAnswer(Console& console, TextView prompt);
/// Shows `prompt` and `answer` as the transcript of a piped answer shows
/// them: an answer given beforehand (on the command line) stands where a
/// typed one would. Acts on a break as a question does.
void showGivenAnswer(Console& console, TextView prompt, TextView answer);
/// Edits one line at the terminal after `prompt` and returns the whole line,
/// the cursor left where the editor left it. Raises 24 at the end of input,
/// KeyboardBreak for a break, and whatever stopped the editor otherwise.
Text editAnswer(Console& console, TextView prompt);
/// Prints `item` at the cursor; an item no wider than the screen that would
/// pass its last column starts on a new line first.
void printText(Console& console, TextView item);
/// Ends the current console line.
void endLine(Console& console);
/// True when the cursor stands in the first column.
bool atLineStart(const Console& console);
/// The warning tone: 800 Hz for 250 ms, the pause 8 clock ticks from its start.
constexpr int warningToneHertz = 800;
constexpr int warningToneMilliseconds = 250;
constexpr int warningPauseTicks = 8;
/// The tone on completion: 1000 Hz for one clock tick.
constexpr int completionToneHertz = 1000;
constexpr int completionToneTicks = 1;

/// A short warning tone of about 800 Hz, returning 8 clock ticks after it started.
void warningBeep(Console& console);
/// Starts a tone of `frequency` Hz for `ticks` clock ticks and returns at once.
void playTone(Console& console, int frequency, int ticks);
/// Waits until the tone started by playTone has finished.
void waitForTone(Console& console);

/// To print a line: printText of each item in turn, then endLine, all in
/// one write.
void printLine(Console& console, TextView item);
void printLine(Console& console, TextView first, TextView second);

/// After a break: ends the row the cursor stands in when it holds anything,
/// the prompt of a question or the terminal's ^C, so that what comes next
/// (the shell's prompt) starts on a line of its own.
void endRowAfterBreak(Console& console);

/// Reads one piped line from the keyboard up to LF (a CR right before it
/// dropped), keeping at most 255 characters. A UTF-8 byte-order mark at the
/// very start of the answers is skipped; a Ctrl-Z (26) ends them, as it ends
/// a catalog: it ends the line it is on and nothing after it is read. False
/// at the end of input with nothing read. A break interrupts it.
bool readTypedLine(Keyboard& keyboard, PipedAnswers& answers, Text& line);

}  // namespace skymarks
