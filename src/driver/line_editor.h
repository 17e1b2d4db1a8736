// SPDX-License-Identifier: MIT
// The line editor of a console whose keyboard is a terminal: the prompt, the
// keys of an answer echoed and erased on a screen of any width. It stands on
// the screen cursor and knows nothing of the console above it: it is given
// the cursor of the screen and hands back where it left it.
#pragma once

#include <exception>

#include "driver/screen_cursor.h"
#include "platform/keyboard.h"

namespace skymarks {

constexpr int maxAnswerLength = 255;

/// What ended an edited line.
enum class LineEnd {
  enter,
  endOfInput,  // Ctrl+D on an empty answer; the line is ended on the screen
  breakKey,    // Ctrl+C
  failed,      // the keyboard or a screen raised `failure`
};

struct EditedLine {
  Text answer;
  LineEnd end = LineEnd::enter;
  ScreenCursor cursor;         // the screen's cursor where the editor left it
  std::exception_ptr failure;  // what ended a failed edit
};

/// Prints `prompt` at `cursor`, then edits a line of at most 255 characters
/// until Enter and returns it whole. Backspace and Left erase the last
/// character, Esc all of them; Ctrl+D on an empty line is the end of input,
/// Ctrl+C the break. Each key's echo goes out in one write. The echo follows
/// the screen's width, wraps included; when the width has changed (unless the
/// line fitted one row before and fits one now, in a row that began with a
/// line end), or the program was stopped and continued, the prompt and the
/// answer so far are shown again on a fresh line (the rows they stood on are
/// left as the terminal has made them). When the screen is a file or a pipe
/// and `echo` a terminal of its own, the screen gets the prompt and the
/// finished line only, and the echo the answer alone. Whatever ends the edit,
/// the keyboard is put back as it was found.
EditedLine editLine(Keyboard& keyboard, ScreenCursor cursor, Screen* echo, TextView prompt);

}  // namespace skymarks
