// SPDX-License-Identifier: MIT
// Every sequence the program sends to a terminal, named once. They are
// ECMA-48's, which every terminal in use takes, and two of the Linux
// console's own for the bell:
//
//   CR             the cursor to column 1 of its row
//   BS             the cursor back (left) one column
//   ESC [ n A      the cursor up n rows
//   ESC [ n C      the cursor forward (right) n columns
//   BEL            the bell
//   ESC [ 10 ; n ] the Linux console's bell pitch, in Hz; ESC [ 10 ] its own again
//   ESC [ 11 ; n ] the Linux console's bell length, in ms; ESC [ 11 ] its own again
//
// Nothing else: the line editor moves the cursor back within its row by BS,
// elsewhere by CR and the two moves, and erases by writing spaces; the progress line on standard error is
// written over from column 1, blanks over what the last one showed beyond
// it and BS back to its end, so that a console that takes no sequence shows
// it too. The keys a terminal sends back are read in terminal_keys.h.
#pragma once

#include <string>
#include <string_view>

namespace skymarks::terminalSequence {

constexpr std::string_view toColumnOne = "\r";
constexpr char cursorBack = '\b';
constexpr std::string_view bell = "\a";

inline std::string cursorUp(int rows) { return "\x1b[" + std::to_string(rows) + "A"; }
inline std::string cursorForward(int columns) { return "\x1b[" + std::to_string(columns) + "C"; }

/// One bell of the Linux console at `frequency` Hz for `milliseconds`, its
/// own pitch and length put back right after it.
inline std::string linuxConsoleBell(int frequency, int milliseconds) {
  return "\x1b[10;" + std::to_string(frequency) + "]\x1b[11;" + std::to_string(milliseconds) + "]" + std::string(bell) +
         "\x1b[10]\x1b[11]";
}

}  // namespace skymarks::terminalSequence
