// SPDX-License-Identifier: MIT
#include "platform/windows/windows_console_mode.h"

#include <atomic>

namespace skymarks {

namespace {

// The console input while a mode is in force (null: as found), and the mode
// it was found with.
std::atomic<HANDLE> keptInput{nullptr};
std::atomic<DWORD> foundMode{0};

}  // namespace

bool consoleEnter(HANDLE input, KeyboardMode mode) {
  if (keptInput.load() == nullptr) {
    DWORD found = 0;
    if (!::GetConsoleMode(input, &found)) return false;
    foundMode = found;
    keptInput = input;
  }
  // Single keys, not echoed by the console. Line editing also takes Ctrl+C
  // as a key (Ctrl+Break stays the control handler's) and keys as key codes
  // rather than escape sequences; the quiet mode leaves Ctrl+C a break.
  DWORD changed = foundMode.load() & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  if (mode == KeyboardMode::lineEditing) {
    changed &= ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  }
  if (!::SetConsoleMode(input, changed)) {
    consoleLeave();
    return false;
  }
  return true;
}

void consoleLeave() {
  const HANDLE input = keptInput.load();
  if (input == nullptr) return;
  ::SetConsoleMode(input, foundMode.load());
  keptInput = nullptr;
}

void consoleSuspend() {
  const HANDLE input = keptInput.exchange(nullptr);
  if (input != nullptr) ::SetConsoleMode(input, foundMode.load());
}

}  // namespace skymarks
