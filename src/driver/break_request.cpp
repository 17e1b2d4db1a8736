#include "driver/break_request.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include "driver/console.h"

namespace skymarks {

namespace {
volatile std::sig_atomic_t breakFlag = 0;

// The terminal settings an ending signal puts back, and the changed ones a
// continued program puts in force again; valid while keptFd >= 0.
volatile std::sig_atomic_t keptFd = -1;
termios keptSettings{};
termios changedSettings{};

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

extern "C" void onStopRequest(int);

void handleStopRequests() {
  struct sigaction stop {};
  stop.sa_handler = onStopRequest;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);
}

// SIGTSTP (from elsewhere: Ctrl+Z is a key while an answer is awaited): the
// shell gets the terminal back as it was found while the program is stopped.
extern "C" void onStopRequest(int) {
  const int savedErrno = errno;
  const int fd = keptFd;
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &keptSettings);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &pending, nullptr);
  std::raise(SIGTSTP);  // stopped here until continued
  handleStopRequests();
  errno = savedErrno;
}

// SIGCONT: a program stopped while its settings were changed puts them back
// in force (the shell may have reset the terminal meanwhile).
extern "C" void onContinue(int) {
  const int savedErrno = errno;
  const int fd = keptFd;
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &changedSettings);
  errno = savedErrno;
}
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

  struct sigaction found {};
  sigaction(SIGTSTP, nullptr, &found);
  if (found.sa_handler != SIG_IGN) handleStopRequests();
  struct sigaction resume {};
  resume.sa_handler = onContinue;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, nullptr);
}

bool breakRequested() { return breakFlag != 0; }

void requestBreak() { breakFlag = 1; }

void actOnBreak() {
  if (breakFlag) throw KeyboardBreak{};
}

void keepTerminalSettings(int fd, const termios& found, const termios& changed) {
  keptFd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  keptSettings = found;
  changedSettings = changed;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  keptFd = fd;
}

void forgetTerminalSettings() { keptFd = -1; }

}  // namespace skymarks
