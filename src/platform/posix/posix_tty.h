// SPDX-License-Identifier: MIT
// The one owner of the keyboard terminal's state on POSIX: the settings it
// was found with, those of the mode in force, and the signal mask held while
// a mode is. The keyboard enters and leaves the modes; the signal handlers
// suspend and resume them. tcsetattr is called here and nowhere else.
// ttySuspend and ttyResume are async-signal-safe; ttyEnter and ttyLeave are
// called by the program itself and leave the state whole for a handler that
// interrupts them.
#pragma once

#include <signal.h>

#include "platform/keyboard.h"

namespace skymarks {

/// Sets the terminal on `fd` for `mode` (never asFound). From as found, the
/// settings found are read first and SIGINT is held back outside the key
/// waits (ttyKeyWaitMask lets it in). False when it cannot be done: the
/// terminal and the mask are then as found.
bool ttyEnter(int fd, KeyboardMode mode);

/// The settings and the signal mask as found; nothing is kept any more.
void ttyLeave();

/// From a signal handler, before the program ends or stops: the settings
/// found, while the program still has the terminal (once the shell has taken
/// it, the settings are the shell's to make, and changing them would stop the
/// program or undo the shell's own). The mode stays kept for ttyResume.
void ttySuspend();

/// From a signal handler, once the program goes on after a stop (or a stop
/// that did not happen): the settings of the mode kept, again.
void ttyResume();

/// The signal mask a key wait lets signals in with: the one found.
const sigset_t* ttyKeyWaitMask();

}  // namespace skymarks
