// SPDX-License-Identifier: MIT
// The parts of the POSIX system, put together by makeSystem.
#pragma once

#include <memory>

#include "platform/system.h"

namespace skymarks {

std::unique_ptr<FileSystem> makePosixFileSystem();

/// The screen on descriptor `fd` (standard output, or the keyboard's terminal).
std::unique_ptr<Screen> makePosixScreen(int fd);

/// The clock; tones ring the bell of `toneScreen`, none when it is null.
std::unique_ptr<Clock> makePosixClock(Screen* toneScreen);

/// The keyboard on descriptor `fd` (standard input).
std::unique_ptr<Keyboard> makePosixKeyboard(int fd);

// Signals (posix_signals.cpp).

/// Installs the handlers: SIGINT notes a break (and whether the terminal
/// showed it); SIGPIPE and SIGXFSZ are
/// ignored, so a write that cannot be done fails; every signal whose default
/// action ends the program puts the terminal back first; SIGTSTP puts it back
/// while the program is stopped and changes it again after (through the
/// terminal's owner, posix_tty.h). A signal found
/// ignored stays ignored.
void installSignalHandling();

/// The signals that ask the program to end, and its ending after a break.
Signals& posixSignals();

/// True once a break (SIGINT) has come.
bool breakSignalled();

/// True, once, when the break was the terminal's own Ctrl+C while the
/// terminal echoed it as ^C at the cursor.
bool takeBreakShown();

/// Stops the program's process group as the terminal's Ctrl+Z does (typed as
/// a key while the terminal gives it as a byte): the terminal as found while
/// stopped, the changed settings again after. Without job control the stop
/// does not happen.
void stopProgram();

/// True, once, after the program has been continued from a stop: the screen
/// may have changed behind its back.
bool takeContinued();

}  // namespace skymarks
