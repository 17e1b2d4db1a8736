// SPDX-License-Identifier: MIT
#include "driver/console.h"

#include <exception>
#include <initializer_list>
#include <utility>

#include "driver/answer_item.h"
#include "driver/line_editor.h"
#include "failure.h"
#include "platform/control_bytes.h"

namespace skymarks {

bool itemNeedsNewLine(int column, int length, int width) { return column + length - 1 > width && length <= width; }

namespace {

void actOnBreak(Console& console) {
  if (console.keyboard.breakRequested()) throw KeyboardBreak{};
}

void showOnScreen(Console& console, TextView bytes) { showText(console.cursor, bytes, screenWidth(console.cursor)); }

// Places `item` at the cursor as printText prints it, into `out`.
void placeItem(ScreenCursor& cursor, TextView item, int width, Text& out) {
  if (itemNeedsNewLine(cursor.column, columnsOn(cursor, item), width)) placeText(cursor, "\n", width, out);
  placeText(cursor, item, width, out);
}

// Prints `items` in turn, the line ended after them when `ended`, in one write.
void printItems(Console& console, std::initializer_list<TextView> items, bool ended) {
  actOnBreak(console);
  const int width = screenWidth(console.cursor);
  ScreenCursor after = console.cursor;
  Text out;
  for (const TextView item : items) placeItem(after, item, width, out);
  if (ended) placeText(after, "\n", width, out);
  writeAtCursor(console.cursor, out, after);
}

// The answers come one line each from a pipe or a file; the line is shown
// after its prompt, so the transcript reads like the screen.
Text readPipedLine(Console& console, TextView prompt) {
  showOnScreen(console, prompt);
  actOnBreak(console);
  Text typed;
  if (!readTypedLine(console.keyboard, console.piped, typed)) {
    endLine(console);  // what follows starts on a line of its own
    throw Failure(failure::keyboardEnded);
  }
  showOnScreen(console, typed + "\n");
  return typed;
}

}  // namespace

Text editAnswer(Console& console, TextView prompt) {
  EditedLine edited = editLine(console.keyboard, console.cursor, console.echo, prompt);
  console.cursor = edited.cursor;
  switch (edited.end) {
    case LineEnd::enter:
      break;
    case LineEnd::endOfInput:
      throw Failure(failure::keyboardEnded);
    case LineEnd::breakKey:
      throw KeyboardBreak{};
    case LineEnd::failed:
      std::rethrow_exception(edited.failure);
  }
  return std::move(edited.answer);
}

namespace {

constexpr TextView utf8ByteOrderMark = "\xEF\xBB\xBF";

// One byte of piped answers; false at the end of input.
bool readPipedByte(Keyboard& keyboard, char& c) {
  const size_t got = keyboard.readBytes(&c, 1);  // one at a time: what follows the line stays unread
  if (keyboard.breakRequested()) throw KeyboardBreak{};
  return got != 0;
}

}  // namespace

bool readTypedLine(Keyboard& keyboard, PipedAnswers& answers, Text& line) {
  line.clear();
  if (answers.ended) return false;
  // Bytes read while looking for a byte-order mark that turned out to be
  // none: the first bytes of the line.
  Text held;
  bool atEnd = false;
  if (!answers.started) {
    answers.started = true;
    // An editor's UTF-8 mark at the start of a file of answers: a keyboard
    // never types one. No byte after the first that differs from it is read.
    char c;
    while (held.size() < utf8ByteOrderMark.size()) {
      if (!readPipedByte(keyboard, c)) {
        atEnd = true;
        break;
      }
      held.push_back(c);
      if (c != utf8ByteOrderMark[held.size() - 1]) break;
    }
    if (held == utf8ByteOrderMark) held.clear();
  }
  size_t heldTaken = 0;
  bool any = false;
  bool pendingCr = false;  // a CR kept back: dropped if an LF follows
  // At most 255 characters are kept: where the answers are UTF-8, a
  // character's sequence whole or not at all.
  const bool utf8 = keyboard.textIsUtf8();
  int characters = 0;
  bool keeping = false;  // the character whose bytes come is kept
  auto keep = [&](char c) {
    if (!utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      keeping = characters < maxAnswerLength;
      if (keeping) ++characters;
    }
    if (keeping) line.push_back(c);
  };
  for (;;) {
    char c;
    if (heldTaken < held.size()) {
      c = held[heldTaken++];
    } else if (atEnd || !readPipedByte(keyboard, c)) {
      break;
    }
    if (static_cast<unsigned char>(c) == controlByte::ctrlZ) {
      answers.ended = true;
      break;
    }
    any = true;
    if (c == '\n') return true;
    if (pendingCr) keep('\r');
    pendingCr = c == '\r';
    if (!pendingCr) keep(c);
  }
  if (pendingCr) keep('\r');
  return any;
}

void showGivenAnswer(Console& console, TextView prompt, TextView answer) {
  showOnScreen(console, prompt);
  actOnBreak(console);
  showOnScreen(console, Text(answer) + "\n");
}

Text promptAnswer(Console& console, TextView prompt) {
  try {
    const Text typed = console.keyboard.isTerminal() ? editAnswer(console, prompt) : readPipedLine(console, prompt);
    return Text(answerItem(typed));
  } catch (const KeyboardBreak&) {
    // The program ends silently; the shell's prompt starts on a line of its own.
    endRowAfterBreak(console);
    throw;
  }
}

void endRowAfterBreak(Console& console) {
  try {
    // The terminal's ^C stands where the cursor stood: on the screen when it
    // is a terminal, else on the keyboard's own.
    const bool shown = console.keyboard.takeBreakShown();
    if (!atLineStart(console) || (shown && console.cursor.screen->isTerminal())) {
      endLine(console);
    } else if (shown && console.echo != nullptr) {
      console.echo->write("\n");
    }
  } catch (const Failure&) {
  }
}

void printText(Console& console, TextView item) { printItems(console, {item}, false); }

void endLine(Console& console) { showOnScreen(console, "\n"); }

bool atLineStart(const Console& console) { return atLineStart(console.cursor); }

void warningBeep(Console& console) {
  const Clock::TimePoint started = console.clock.now();
  // During the pause keys typed ahead are kept for the next answer, unechoed;
  // Ctrl+C stays a break.
  console.keyboard.setMode(KeyboardMode::quiet);
  try {
    console.clock.startTone(warningToneHertz, warningToneMilliseconds);
    console.clock.waitUntil(started + warningPauseTicks * clockTick);
  } catch (...) {
    console.keyboard.setMode(KeyboardMode::asFound);
    throw;
  }
  console.keyboard.setMode(KeyboardMode::asFound);
}

void playTone(Console& console, int frequency, int ticks) {
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(ticks * clockTick);
  console.clock.startTone(frequency, static_cast<int>((length.count() + 500) / 1000));
}

void waitForTone(Console& console) { console.clock.waitForTone(); }

void printLine(Console& console, TextView item) { printItems(console, {item}, true); }

void printLine(Console& console, TextView first, TextView second) { printItems(console, {first, second}, true); }

}  // namespace skymarks
