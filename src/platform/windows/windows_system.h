// SPDX-License-Identifier: MIT
// The parts of the Windows system, put together by makeSystem.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace skymarks {

std::unique_ptr<FileSystem> makeWindowsFileSystem();

/// The screen on `handle` (standard output, or the console's screen buffer):
/// a console when GetConsoleMode succeeds on it, otherwise a file or a pipe.
std::unique_ptr<Screen> makeWindowsScreen(HANDLE handle);

/// The keyboard on `handle` (standard input): console keys when
/// GetConsoleMode succeeds on it, otherwise piped bytes.
std::unique_ptr<Keyboard> makeWindowsKeyboard(HANDLE handle);

/// The clock; tones sound only when `toneSounds` (where a console's echo is seen).
std::unique_ptr<Clock> makeWindowsClock(bool toneSounds);

// The program's text, UTF-8, and the system's (windows_text.cpp).

/// UTF-8 as UTF-16; nothing when it is not well-formed UTF-8.
std::optional<std::wstring> wideFromUtf8(std::string_view text);

/// UTF-16 as UTF-8; a lone surrogate half as U+FFFD.
std::string utf8FromWide(std::wstring_view wide);

/// True when `bytes` are well-formed UTF-8.
bool isUtf8(std::string_view bytes);

/// Bytes in the ANSI code page (catalogText's) as UTF-8.
std::string utf8FromAnsi(std::string_view bytes);

// The break and the other console events (windows_break.cpp).

/// Installs the console control handler: Ctrl+C and Ctrl+Break note a break
/// and signal breakEvent(); a closing console, a log-off or a shut-down puts
/// the console's mode back (through its owner, windows_console_mode.h) before
/// the program is ended. A crash or an abort puts it back too.
void installBreakHandling();

/// True once a break has come.
bool breakSignalled();

/// Signalled (and left so) when a break comes: key waits wait on it too.
HANDLE breakEvent();

/// The break as what stops a run without the dialog: Ctrl+C and Ctrl+Break
/// come as SIGINT, and the program ends as Windows ends one by Ctrl+C
/// (STATUS_CONTROL_C_EXIT).
Signals& windowsSignals();

}  // namespace skymarks
