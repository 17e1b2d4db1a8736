// SPDX-License-Identifier: MIT
#include <atomic>
#include <csignal>

#include "platform/signals.h"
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

// What stops a run without the dialog on Windows: Ctrl+C or Ctrl+Break, which
// the control handler notes from the start (a console closing, a log-off or
// a shut-down end the program by themselves). The run stops where it is, and
// the program then ends as Windows ends one by Ctrl+C.
class WindowsSignals final : public Signals {
 public:
  void catchEndingSignals() override {}
  int caughtSignal() override { return breakSignalled() ? SIGINT : 0; }
  [[noreturn]] void endBy(int) override {
    consoleSuspend();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  // The dialog ends with status 0 on every ending, a break included.
  int endAfterBreak() override { return 0; }
};

}  // namespace

void installBreakHandling() {
  breakSignal = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(onControl, TRUE);
  ::SetUnhandledExceptionFilter(onCrash);
  std::signal(SIGABRT, onAbort);
}

bool breakSignalled() { return breakFlag; }

HANDLE breakEvent() { return breakSignal; }

Signals& windowsSignals() {
  static WindowsSignals signals;
  return signals;
}

}  // namespace skymarks
