// The console the run and the dialog talk through: prompts and answers,
// printed items at a tracked column of a screen as wide as the terminal, and
// the two tones.
#pragma once

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "text/text.h"

namespace skymarks {

constexpr int maxAnswerLength = 255;

/// Thrown by a console operation that acts on a keyboard break (Ctrl+C): the
/// run then ends at once and silently.
struct KeyboardBreak {};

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

/// Writes `bytes` and moves the column along, wrapping at `width`. On a
/// terminal every byte but a line end that is not printable ASCII is shown as
/// '?', so it takes one column and cannot move the cursor or start a sequence.
void showText(ScreenCursor& cursor, TextView bytes, int width);

/// printText's rule: true when an item of `length` characters printed at
/// `column` must start on a new line: it would pass the last column and is
/// itself no longer than the width.
bool itemNeedsNewLine(int column, int length, int width);

/// How a byte is shown on a terminal: printable ASCII as itself, others as '?'.
char shownAs(unsigned char byte);

/// `bytes` as a terminal is to show them: each byte as shownAs gives it, line
/// ends kept.
Text shownOnTerminal(TextView bytes);

/// What reading piped answers carries from one answer to the next.
struct PipedAnswers {
  bool started = false;  // a byte has been read: a byte-order mark no longer counts
  bool ended = false;    // a Ctrl-Z has ended the answers
};

/// The console over the system's keyboard, screen and clock.
struct Console {
  Console(Keyboard& k, Screen& s, Screen* e, Clock& c) : keyboard(k), screen{&s, 1}, echo(e), clock(c) {}
  Keyboard& keyboard;
  ScreenCursor screen;  // prompts and messages
  Screen* echo;         // where typed keys are echoed (may be the screen), or none
  Clock& clock;
  PipedAnswers piped;
};

/// Prints `prompt` as it is, reads one edited line (or one piped line), and
/// returns its first answer item.
Text promptAnswer(Console& console, TextView prompt);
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

/// To print a line: printText of each item in turn, then endLine.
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
