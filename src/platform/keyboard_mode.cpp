// SPDX-License-Identifier: MIT
#include "platform/keyboard_mode.h"

#include "failure.h"

namespace skymarks {

void changeMode(KeyboardMode& current, KeyboardMode wanted, ModeSteps& steps) {
  if (wanted == current) return;
  if (wanted == KeyboardMode::asFound) {
    current = KeyboardMode::asFound;
    steps.leave();
    return;
  }
  if (steps.enter(wanted)) {
    current = wanted;
    return;
  }
  // A failed enter has already left the terminal as found, so current must say so before the
  // throw, even when the move began in another mode.
  current = KeyboardMode::asFound;
  if (wanted == KeyboardMode::lineEditing) throw Failure(failure::keyboardIo);
}

}  // namespace skymarks
