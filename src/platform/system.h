// SPDX-License-Identifier: MIT
// The system the program runs on: its files, keyboard, screen and clock, made
// once by `main`. One implementation per system (src/platform/posix/, ...).
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace skymarks {

struct System {
  virtual ~System() = default;
  FileSystem* files = nullptr;
  Keyboard* keyboard = nullptr;
  Screen* screen = nullptr;  // where prompts and messages go (standard output)
  Screen* echo = nullptr;    // where the line editor echoes typed keys: the
                             // keyboard's terminal (the screen itself when it is one)
  Screen* errors = nullptr;  // standard error, for what goes wrong outside a
                             // run (a reply to --help that cannot be written)
  Clock* clock = nullptr;
  Signals* signals = nullptr;  // none where the system has no such signals
                               // (Windows, the web)
};

/// The system of this program's process, from its standard input and output.
/// Also makes a write that cannot be done fail rather than end the program.
/// On POSIX, from before `main` on, a failure that nothing catches (there was
/// no memory left even to raise it) ends the program with the line "Error N"
/// on standard error and exit status 1, the terminal as found.
std::unique_ptr<System> makeSystem();

}  // namespace skymarks
