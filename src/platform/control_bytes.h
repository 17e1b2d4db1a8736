// SPDX-License-Identifier: MIT
// The control bytes a keyboard sends and a catalog or a file of answers may
// hold, named once for every system.
#pragma once

namespace skymarks::controlByte {

constexpr unsigned char ctrlC = 3;
constexpr unsigned char ctrlD = 4;
constexpr unsigned char ctrlH = 8;  // Backspace on some terminals
constexpr unsigned char lineFeed = 10;
constexpr unsigned char carriageReturn = 13;
constexpr unsigned char ctrlZ = 26;  // Ctrl+Z: a stop at a terminal, the end of a file's text
constexpr unsigned char escape = 27;
constexpr unsigned char del = 127;  // Backspace on most terminals

}  // namespace skymarks::controlByte
