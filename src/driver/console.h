// The console the run and the dialog talk through: prompts and answers,
// printed items on an 80-column screen, and the two tones.
#pragma once

#include "text/text.h"

namespace skymarks {

constexpr int consoleWidth = 80;
constexpr int maxAnswerLength = 255;

/// Thrown by a console operation that acts on a keyboard break (Ctrl+C):
/// the run then ends at once and silently.
struct KeyboardBreak {};

/// The console interface. Every operation may raise a numbered Failure, and
/// promptAnswer and printText a KeyboardBreak.
class Console {
 public:
  virtual ~Console() = default;
  /// Prints `prompt` as it is, reads one edited line, returns its first answer item.
  virtual Text promptAnswer(TextView prompt) = 0;
  /// Prints `item` at the cursor; an item of at most 80 characters that would
  /// pass column 80 starts on a new line first.
  virtual void printText(TextView item) = 0;
  /// Ends the current console line.
  virtual void endLine() = 0;
  /// True when the cursor stands in the first column.
  virtual bool atLineStart() const = 0;
  /// A short warning tone of about 800 Hz, returning 8 clock ticks after it started.
  virtual void warningBeep() = 0;
  /// Starts a tone of `frequency` Hz for `ticks` clock ticks and returns at once.
  virtual void playTone(int frequency, int ticks) = 0;
  /// Waits until a tone started by playTone has finished.
  virtual void waitForTone() = 0;
};

/// To print a line: printText of each item in turn, then endLine.
void printLine(Console& console, TextView item);
void printLine(Console& console, TextView first, TextView second);

}  // namespace skymarks
