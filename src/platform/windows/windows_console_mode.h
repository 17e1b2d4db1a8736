// SPDX-License-Identifier: MIT
// The one owner of the console input's mode on Windows: the mode it was found
// with, and whether a mode of the keyboard is in force. The keyboard enters
// and leaves the modes; the control handler and the crash handlers suspend
// them before the program is ended (a console closing, a log-off, a
// shut-down, a crash, an abort). SetConsoleMode is called here and nowhere
// else. consoleSuspend may run on a thread of the system's own (the control
// handler's): what it reads is atomic.
#pragma once

#include "platform/keyboard.h"
#include "platform/windows/windows_system.h"

namespace skymarks {

/// Sets the console input `input` for `mode` (never asFound), the mode found
/// read first when it is as found. False when it cannot be done: the console
/// is then as found.
bool consoleEnter(HANDLE input, KeyboardMode mode);

/// The mode as found; nothing is kept any more.
void consoleLeave();

/// From a handler, before the program is ended: the mode as found, once.
void consoleSuspend();

}  // namespace skymarks
