// The line editor of a console whose keyboard is a terminal: the prompt, the
// keys of an answer echoed and erased on a screen of any width.
#pragma once

#include "driver/console.h"

namespace skymarks {

/// Prints `prompt`, then edits a line of at most 255 characters until Enter
/// and returns it whole. Backspace and Left erase the last character, Esc all
/// of them; Ctrl+D on an empty line is the end of input, Ctrl+C the break.
/// The echo follows the screen's width, wraps included; when the width has
/// changed (unless the line fitted one row before and fits one now, in a row
/// that began with a line end), or the program was stopped and continued, the
/// prompt and the answer so far are shown again on a fresh line (the rows they
/// stood on are left as the terminal has made them). When the screen is a file
/// or a pipe and the echo a terminal of its own, the screen gets the prompt and
/// the finished line only, and the echo the answer alone.
Text editLine(Console& console, TextView prompt);

}  // namespace skymarks
