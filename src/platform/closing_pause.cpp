// SPDX-License-Identifier: MIT
#include "platform/closing_pause.h"

#include <string>

namespace skymarks {

// Decides from the console's facts whether the program should pause, and runs that pause, whose
// failures end it instead of reaching the caller.
bool consoleClosesWithProgram(const ConsoleSeen& seen) {
  return seen.keyboardIsConsole && seen.processes == 1 && (!seen.underWine || seen.windowShown);
}

void waitForKeyBeforeClosing(Keyboard& keyboard, Screen& screen) {
  try {
    screen.write(std::string("\n") + closingPrompt);
    keyboard.setMode(KeyboardMode::lineEditing);
    while (keyboard.readKey().kind == KeyKind::none) {
    }
  } catch (...) {
    // Nothing is left to wait for.
  }
  // A second try block, so that the keyboard is put back even when the prompt or a read above has
  // failed.
  try {
    keyboard.setMode(KeyboardMode::asFound);
  } catch (...) {
  }
}

}  // namespace skymarks
