// SPDX-License-Identifier: MIT
// Which screen the line editor echoes on and which one the tones sound at:
// one choice for every system.
#pragma once

#include <functional>

#include "platform/screen.h"

namespace skymarks {

struct ScreenChoice {
  Screen* echo = nullptr;   // where typed keys are echoed, or none
  Screen* tones = nullptr;  // where the tones sound, or none
};

/// For a keyboard that is a terminal, the echo is the screen when it is a
/// terminal too, else the keyboard's own terminal when there is one:
/// `keyboardsOwn` makes it when asked (it may open a device), null when it
/// cannot. Piped answers are echoed nowhere. The tones sound where the echo is
/// seen: at the screen when it is a terminal, else at the echo; no tone goes
/// into a file.
ScreenChoice chooseScreens(bool keyboardIsTerminal, Screen& screen, const std::function<Screen*()>& keyboardsOwn);

}  // namespace skymarks
