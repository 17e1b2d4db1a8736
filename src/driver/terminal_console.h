// The console on a real terminal: raw keys with a line editor, the echo at a
// tracked column, the bell for the tones.
#pragma once

#include <memory>

#include "driver/console.h"
#include "driver/screen.h"

namespace skymarks {

/// A console reading keys from the terminal `inputFd` and printing to `screen`.
std::unique_ptr<Console> makeTerminalConsole(int inputFd, Screen screen);

}  // namespace skymarks
