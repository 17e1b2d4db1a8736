// SPDX-License-Identifier: MIT
// A console that closes as the program ends (Windows, after a double-click):
// whether it does, and the key it waits for so that what the program showed
// last can still be read.
#pragma once

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace skymarks {

/// What a program sees of the console it runs in.
struct ConsoleSeen {
  bool keyboardIsConsole = false;  // standard input is the console's keys
  unsigned processes = 0;          // the processes on the console, this one included
  bool underWine = false;          // the system is wine
  bool windowShown = false;        // the console has a window, and it is shown
};

/// True when the console was made for this program alone and closes with it:
/// the program is the only process on it (none started it from a Command
/// Prompt, PowerShell or a Windows Terminal tab, whose shells stay on the
/// console) and its keys come from it. Under wine a program started from a
/// Unix terminal is alone on its console too, but that console stands for
/// the terminal, which stays; it shows no window, and a console window that
/// wine shows is one of the program's own. On Windows the window is no sign:
/// Windows Terminal, as the default terminal, hosts a program started by a
/// double-click in a console whose window is hidden, and closes its tab as
/// the program ends.
bool consoleClosesWithProgram(const ConsoleSeen& seen);

constexpr const char* closingPrompt = "Press any key to close this window.";

/// Shows closingPrompt on `screen`, after a line end, and waits for one key
/// of `keyboard` (any key that gives a key: Shift or Ctrl alone do not).
/// The keyboard is set for single keys meanwhile and put back as found; a
/// keyboard or a screen that fails ends the wait.
void waitForKeyBeforeClosing(Keyboard& keyboard, Screen& screen);

}  // namespace skymarks
