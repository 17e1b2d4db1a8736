// SPDX-License-Identifier: MIT
// A system made of parts it owns, wired in one order on every system: the
// files, the keyboard, the screens, the echo and the clock's tones.
#pragma once

#include <functional>
#include <memory>

#include "platform/system.h"

namespace skymarks {

/// A system that owns its parts; System's pointers point at them.
struct SystemParts : System {
  std::unique_ptr<FileSystem> fileSystem;
  std::unique_ptr<Keyboard> keyboardPart;
  std::unique_ptr<Screen> outputPart;  // standard output
  std::unique_ptr<Screen> errorPart;   // standard error
  std::unique_ptr<Screen> screenPart;  // standard output, standard error once it has failed
  std::unique_ptr<Screen> echoPart;    // the keyboard's own terminal, when made
  std::unique_ptr<Clock> clockPart;
};

/// How one system makes each of its parts.
struct PartMakers {
  std::function<std::unique_ptr<FileSystem>()> files;
  std::function<std::unique_ptr<Keyboard>()> keyboard;  // on standard input
  std::function<std::unique_ptr<Screen>()> output;
  std::function<std::unique_ptr<Screen>()> errors;
  /// The keyboard's own terminal, made only when the echo needs it; null
  /// when there is none to write to.
  std::function<std::unique_ptr<Screen>()> keyboardsOwnScreen;
  /// The clock, its tones sounding at `toneScreen`; no tone when it is null.
  std::function<std::unique_ptr<Clock>(Screen* toneScreen)> clock;
};

/// Makes `system`'s parts in this order, and points System's members at
/// them: the files; the keyboard; standard output and standard error; the
/// screen, which falls back on standard error once standard output has
/// failed, so that the run's message is not lost; the echo as chooseScreens
/// chooses it; the clock, whose tones sound where the echo is seen and go
/// into no file. The signals are the system's own to set.
void wireSystem(SystemParts& system, const PartMakers& make);

}  // namespace skymarks
