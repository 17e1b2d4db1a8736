// SPDX-License-Identifier: MIT
// The system the program runs on: its files, keyboard, screen and clock, made
// once by `main`. One implementation per system (src/platform/posix/, ...).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace skymarks {

struct System {
  virtual ~System() = default;
  FileSystem* files = nullptr;
  Keyboard* keyboard = nullptr;
  Screen* screen = nullptr;  // where prompts and messages go (standard output)
  Screen* echo = nullptr;    // where the line editor echoes typed keys: the
                             // keyboard's terminal (the screen itself when it is one)
  Screen* errors = nullptr;  // standard error, for what goes wrong outside a
                             // run (a reply to --help that cannot be written)
  Clock* clock = nullptr;
  Signals* signals = nullptr;  // none where the system has no such signals
                               // (the web); on Windows Ctrl+C and Ctrl+Break
};

/// The system of this program's process, from its standard input and output.
/// Also makes a write that cannot be done fail rather than end the program.
/// On POSIX, from before `main` on, a failure that nothing catches (there was
/// no memory left even to raise it) ends the program with the line "Error N"
/// on standard error and exit status 1, the terminal as found.
std::unique_ptr<System> makeSystem();

/// The program's arguments after its name, as the command line parser takes
/// them: on POSIX and under node those of `argv`; on Windows the command line
/// as the system holds it, in UTF-16, made UTF-8 (so no look-alike stands in
/// for a character that the ANSI code page lacks), with "/?" made "--help".
std::vector<std::string> programArguments(int argc, char** argv);

/// Where --help says the manual is: `man skymarks` on POSIX, the text
/// beside the program on Windows.
std::string manualHint();

/// The program's text (answers, arguments: UTF-8 on Windows) as a catalog's
/// single-byte text holds it: on Windows in the ANSI code page, a character
/// it lacks as "?"; elsewhere the bytes as they are.
std::string catalogText(std::string_view text);

/// A catalog's text as the program shows it: on Windows read in the ANSI
/// code page; elsewhere the bytes as they are.
std::string shownCatalogText(std::string_view bytes);

}  // namespace skymarks
