// The keyboard break (Ctrl+C, or SIGINT from elsewhere): noted when it comes,
// acted on at the next key wait or printed item.
#pragma once

namespace skymarks {

/// Installs the SIGINT handler (without restarting interrupted reads) and
/// makes SIGPIPE and SIGXFSZ harmless, so a write that cannot be done fails.
void installSignalHandling();

/// True once a break has been requested.
bool breakRequested();

/// Notes a break (the terminal console does so for a typed Ctrl+C).
void requestBreak();

/// Throws KeyboardBreak when a break has been requested.
void actOnBreak();

}  // namespace skymarks
