#include "driver/break_request.h"

#include <atomic>
#include <csignal>

#include "driver/console.h"

namespace skymarks {

namespace {
volatile std::sig_atomic_t breakFlag = 0;

// The terminal settings an ending signal puts back; valid while keptFd >= 0.
volatile std::sig_atomic_t keptFd = -1;
termios keptSettings{};

extern "C" void onInterrupt(int) { breakFlag = 1; }

// SIGHUP, SIGTERM, SIGQUIT, SIGABRT: put the terminal back, then end by the
// signal's default action (SA_RESETHAND has restored it; the signal raised here
// is delivered as soon as the handler returns), so the parent sees how the
// program ended.
extern "C" void onEndingSignal(int signal) {
  const int fd = keptFd;
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &keptSettings);
  std::raise(signal);
}

constexpr int endingSignals[] = {SIGHUP, SIGTERM, SIGQUIT, SIGABRT};
}  // namespace

void installSignalHandling() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // a blocked key wait returns, so the break is seen
  sigaction(SIGINT, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction ending {};
  ending.sa_handler = onEndingSignal;
  sigemptyset(&ending.sa_mask);
  for (const int signal : endingSignals) sigaddset(&ending.sa_mask, signal);
  ending.sa_flags = SA_RESETHAND;
  for (const int signal : endingSignals) {
    struct sigaction found {};
    sigaction(signal, nullptr, &found);
    if (found.sa_handler != SIG_IGN) sigaction(signal, &ending, nullptr);  // nohup stays in force
  }
}

bool breakRequested() { return breakFlag != 0; }

void requestBreak() { breakFlag = 1; }

void actOnBreak() {
  if (breakFlag) throw KeyboardBreak{};
}

void keepTerminalSettings(int fd, const termios& settings) {
  keptFd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  keptSettings = settings;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  keptFd = fd;
}

void forgetTerminalSettings() { keptFd = -1; }

}  // namespace skymarks
