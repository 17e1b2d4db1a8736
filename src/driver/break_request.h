// The keyboard break (Ctrl+C, or SIGINT from elsewhere): noted when it comes,
// acted on at the next key wait or printed item. Also the signals that end the
// program while the terminal's settings are changed: they put them back first.
#pragma once

#include <termios.h>

namespace skymarks {

/// Installs the SIGINT handler (without restarting interrupted reads), makes
/// SIGPIPE and SIGXFSZ harmless, so a write that cannot be done fails, and lets
/// SIGHUP, SIGTERM, SIGQUIT and SIGABRT restore the terminal before they end
/// the program, and SIGTSTP while it is stopped (a signal found ignored stays
/// ignored).
void installSignalHandling();

/// True once a break has been requested.
bool breakRequested();

/// Notes a break (the terminal console does so for a typed Ctrl+C).
void requestBreak();

/// Throws KeyboardBreak when a break has been requested.
void actOnBreak();

/// Notes the settings `found` that terminal `fd` must get back if an ending
/// signal arrives before forgetTerminalSettings, and those it is changed to:
/// call it before changing them. A stop request (SIGTSTP) puts `found` back
/// while the program is stopped; SIGCONT puts `changed` in force again.
void keepTerminalSettings(int fd, const termios& found, const termios& changed);

/// The settings noted by keepTerminalSettings have been put back.
void forgetTerminalSettings();

}  // namespace skymarks
