// SPDX-License-Identifier: MIT
// The keyboard's modes as every system steps between them: the one machine
// that a system's owner of its terminal (console) state is driven by.
#pragma once

#include "platform/keyboard.h"

namespace skymarks {

/// What a system's owner of the terminal's state does for the machine.
class ModeSteps {
 public:
  virtual ~ModeSteps() = default;
  /// Puts the settings of `mode` (never asFound) in force, the settings found
  /// read first when the terminal is as found. False when that cannot be
  /// done: the terminal is then as found, and nothing is kept.
  virtual bool enter(KeyboardMode mode) = 0;
  /// The settings found, again; nothing kept.
  virtual void leave() = 0;
};

/// Moves a keyboard in mode `current` to `wanted` through `steps`. A terminal
/// that cannot be set for line editing raises the keyboard failure; the quiet
/// pause of a beep goes on without its mode.
void changeMode(KeyboardMode& current, KeyboardMode wanted, ModeSteps& steps);

}  // namespace skymarks
