// SPDX-License-Identifier: MIT
// The signals that ask the program to end (SIGINT, SIGTERM, SIGHUP), and the
// ending after a keyboard break, on a system that has them.
#pragma once

namespace skymarks {

/// How the program is asked to end from outside, and how it ends then.
class Signals {
 public:
  virtual ~Signals() = default;

  /// From now on SIGINT, SIGTERM and SIGHUP are noted instead of ending the
  /// program (one found ignored at start stays ignored), and a read or write
  /// that is waiting on a pipe or a terminal when one comes is cut short
  /// (EINTR), so that the run can look at caughtSignal() and end.
  virtual void catchEndingSignals() = 0;

  /// The first of those signals that has come since catchEndingSignals, 0
  /// while none has.
  virtual int caughtSignal() = 0;

  /// Ends the program by `signal`, as its default action does, once the
  /// files are closed: the terminal as found, and the parent sees that the
  /// signal ended it.
  [[noreturn]] virtual void endBy(int signal) = 0;

  /// After a run ended by a keyboard break, the terminal put back and the
  /// files closed: ends the program as the terminal's own interrupt key would
  /// have (SIGINT to the terminal's foreground process group, then death by
  /// SIGINT), or gives the exit status to end with where it does not: 130
  /// when SIGINT was ignored at start, 0 when the answers were not typed.
  virtual int endAfterBreak() = 0;
};

}  // namespace skymarks
