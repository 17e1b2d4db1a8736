// The console when the answers come from a pipe or a file: each input line is
// one typed line, echoed after its prompt so the transcript reads like the screen.
#pragma once

#include <memory>

#include "driver/console.h"
#include "driver/screen.h"

namespace skymarks {

/// A console reading typed lines from `inputFd` and printing to `screen`.
std::unique_ptr<Console> makePipedConsole(int inputFd, Screen screen);

/// Reads one typed line from `fd` up to LF (a CR right before it dropped),
/// keeping at most 255 characters. False at end of input with nothing read.
/// Raises the keyboard failure on a read error; a break request interrupts it.
bool readTypedLine(int fd, Text& line);

}  // namespace skymarks
