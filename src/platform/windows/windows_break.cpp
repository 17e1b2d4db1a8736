// SPDX-License-Identifier: MIT
#include <atomic>
#include <csignal>

#include "platform/windows/windows_console_mode.h"
#include "platform/windows/windows_system.h"

namespace skymarks {

namespace {

// Written by the main thread, read by the handlers: the system calls the
// console control handler on a thread of its own.
std::atomic<bool> breakFlag{false};
HANDLE breakSignal = nullptr;

// Sets a flag and an event, nothing more: the main thread acts on them.
BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      breakFlag = true;
      if (breakSignal != nullptr) ::SetEvent(breakSignal);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      consoleSuspend();
      return FALSE;  // the system's handler ends the program
    default:
      return FALSE;
  }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  consoleSuspend();
  return EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void onAbort(int) { consoleSuspend(); }

}  // namespace

void installBreakHandling() {
  breakSignal = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(onControl, TRUE);
  ::SetUnhandledExceptionFilter(onCrash);
  std::signal(SIGABRT, onAbort);
}

bool breakSignalled() { return breakFlag; }

HANDLE breakEvent() { return breakSignal; }

}  // namespace skymarks
