// SPDX-License-Identifier: MIT
#include "platform/screen_choice.h"

namespace skymarks {

// Settles the echo first, because the tones fall back on it; `keyboardsOwn` is called only when
// the keyboard is a terminal and the screen is not.
ScreenChoice chooseScreens(bool keyboardIsTerminal, Screen& screen, const std::function<Screen*()>& keyboardsOwn) {
  ScreenChoice choice;
  if (keyboardIsTerminal) {
    if (screen.isTerminal()) {
      choice.echo = &screen;
    } else if (Screen* own = keyboardsOwn(); own != nullptr && own->isTerminal()) {
      choice.echo = own;
    }
  }
  choice.tones = screen.isTerminal() ? &screen : choice.echo;
  return choice;
}

}  // namespace skymarks
