#include "driver/terminal_console.h"

#include "driver/piped_console.h"

namespace skymarks {

// For now the terminal is read line by line, as a pipe is.
std::unique_ptr<Console> makeTerminalConsole(int inputFd, Screen screen) { return makePipedConsole(inputFd, screen); }

}  // namespace skymarks
