// SPDX-License-Identifier: MIT
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <new>

#include "failure.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_tty.h"
#include "platform/signals.h"

namespace skymarks {

namespace {

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t continuedFlag = 0;

// The terminal whose Ctrl+C would show as ^C (the keyboard's, else the
// screen's), and whether the break came from there while it did.
volatile std::sig_atomic_t breakTerminalFd = -1;
volatile std::sig_atomic_t breakShownFlag = 0;

// True when `info` tells of a signal the system sent (a terminal's Ctrl+C),
// not one sent by a process (kill).
bool sentBySystem(const siginfo_t* info) {
  if (info == nullptr) return false;
#ifdef SI_KERNEL
  return info->si_code == SI_KERNEL;
#else
  return info->si_code != SI_USER && info->si_code != SI_QUEUE;
#endif
}

// A terminal that echoes with control characters shown (ECHO and ECHOCTL)
// has written ^C at the cursor for the Ctrl+C that sent the signal.
bool terminalShowsBreak(int fd) {
#ifdef ECHOCTL
  termios now{};
  if (::tcgetattr(fd, &now) != 0) return false;
  return (now.c_lflag & ECHO) != 0 && (now.c_lflag & ECHOCTL) != 0;
#else
  (void)fd;
  return false;
#endif
}

void noteBreak(const siginfo_t* info) {
  breakFlag = 1;
  const int fd = breakTerminalFd;
  if (fd >= 0 && sentBySystem(info) && terminalShowsBreak(fd)) breakShownFlag = 1;
}

extern "C" void onInterrupt(int, siginfo_t* info, void*) {
  const int savedErrno = errno;
  noteBreak(info);
  errno = savedErrno;
}

// Whether SIGINT was found ignored when the program started.
bool interruptIgnoredAtStart = false;

// The first of the signals that ask the program to end, once they are caught
// (0 while none has come).
volatile std::sig_atomic_t caughtEndingSignal = 0;

extern "C" void onCaughtEnding(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (caughtEndingSignal == 0) caughtEndingSignal = signal;
  if (signal == SIGINT) noteBreak(info);
  errno = savedErrno;
}

// Every signal that ends the program by default: put the terminal back (only
// from the foreground), then end by the signal's default action (SA_RESETHAND
// has restored it; the signal raised here is delivered as soon as the handler
// returns, and a fault comes again at once), so the parent sees how the
// program ended.
extern "C" void onEndingSignal(int signal) {
  ttySuspend();
  ::raise(signal);
}

// A count as well as a flag: a stop request can tell whether the program was
// continued while it handled it.
volatile std::sig_atomic_t continuedCount = 0;

extern "C" void onContinue(int) {
  continuedFlag = 1;
  continuedCount = continuedCount + 1;
}

void handleStopRequests();

void setDefaultStop() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
}

// SIGTSTP from elsewhere (a kill, or the terminal's own Ctrl+Z outside the
// editing): the shell gets the terminal back as it was found while the
// program is stopped; afterwards, whether or not a stop happened (a process
// without job control is not stopped), the changed settings are in force again.
extern "C" void onStopRequest(int) {
  const int savedErrno = errno;
  const std::sig_atomic_t continuedBefore = continuedCount;
  ttySuspend();
  // Put back just as the shell took the terminal, the program was stopped
  // (SIGTTOU) and has been continued since: that was the stop.
  if (continuedCount == continuedBefore) {
    setDefaultStop();
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, SIGTSTP);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &pending, nullptr);  // stopped here until continued
  }
  handleStopRequests();
  ttyResume();
  errno = savedErrno;
}

void handleStopRequests() {
  struct sigaction stop {};
  stop.sa_handler = onStopRequest;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  ::sigaction(SIGTSTP, &stop, nullptr);
}

bool foundIgnored(int signal) {
  struct sigaction found {};
  ::sigaction(signal, nullptr, &found);
  return found.sa_handler == SIG_IGN;
}

// The signals whose default action ends the program, SIGINT (the break),
// SIGPIPE and SIGXFSZ (ignored) and SIGKILL (not to be caught) apart.
constexpr int endingSignals[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Ends the program by `signal`'s default action: the terminal as found, the
// signal set to its default, sent and let in. A signal that does not end the
// program so ends it with the status a shell gives for it.
[[noreturn]] void dieBy(int signal, bool toForeground) {
  ttyLeave();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::sigprocmask(SIG_BLOCK, &one, nullptr);
  if (toForeground) {
    // As the terminal's own key does: the whole foreground process group,
    // which the program stands in while it reads the terminal.
    const pid_t group = ::tcgetpgrp(STDIN_FILENO);
    if (group > 0) ::kill(-group, signal);
  }
  ::raise(signal);
  ::sigprocmask(SIG_UNBLOCK, &one, nullptr);  // ended here
  ::_exit(128 + signal);
}

class PosixSignals final : public Signals {
 public:
  void catchEndingSignals() override {
    struct sigaction caught {};
    caught.sa_sigaction = onCaughtEnding;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_SIGINFO;  // no SA_RESTART: a wait on a pipe returns, so the signal is seen
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      if (!foundIgnored(signal)) ::sigaction(signal, &caught, nullptr);  // nohup stays in force
    }
  }

  int caughtSignal() override { return caughtEndingSignal; }

  [[noreturn]] void endBy(int signal) override { dieBy(signal, false); }

  int endAfterBreak() override {
    ttyLeave();
    if (::isatty(STDIN_FILENO) != 1) return 0;  // the answers were piped
    if (interruptIgnoredAtStart) return 128 + SIGINT;
    // A break that came as SIGINT has reached everyone it was meant for
    // already (from the terminal: its whole foreground group); Ctrl+C read as
    // a key has reached no one but the program.
    dieBy(SIGINT, breakFlag == 0);
  }
};

PosixSignals signalsOfProcess;

// The number of the failure that nothing caught: out of memory when there is
// none in flight (no memory was left to raise it) or when asking which one
// it is fails in turn (that takes memory too).
bool lastResortEntered = false;

int uncaughtFailureNumber() {
  if (lastResortEntered) return failure::outOfMemory;
  lastResortEntered = true;
  const std::exception_ptr raised = std::current_exception();
  if (!raised) return failure::outOfMemory;
  return failureNumberOf(raised);
}

// What std::terminate does instead of aborting: a failure that could not be
// reported in the run's own way (there was no memory left even for the
// exception that told of it) still ends the program with a message, on
// standard error, since standard output may be carrying a catalog. Nothing
// here takes memory.
[[noreturn]] void endWithoutRecourse() {
  const int number = uncaughtFailureNumber();
  ttySuspend();
  char line[16] = "Error ";
  size_t length = 6;
  char digits[8];
  size_t count = 0;
  for (unsigned value = static_cast<unsigned>(number); count == 0 || value != 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  while (count > 0) line[length++] = digits[--count];
  line[length++] = '\n';
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, length);
  ::_exit(1);
}

// Put in place before main starts, so that it holds from main's first line on.
const std::terminate_handler previousTerminate = std::set_terminate(endWithoutRecourse);

}  // namespace

Signals& posixSignals() { return signalsOfProcess; }

void installSignalHandling() {
  if (::isatty(STDIN_FILENO) == 1) {
    breakTerminalFd = STDIN_FILENO;
  } else if (::isatty(STDOUT_FILENO) == 1) {
    breakTerminalFd = STDOUT_FILENO;
  }
  // A break found ignored (a background job of a shell without job control)
  // stays ignored: only the keyboard's Ctrl+C at a question, read as a key,
  // is a break then.
  interruptIgnoredAtStart = foundIgnored(SIGINT);
  if (!interruptIgnoredAtStart) {
    struct sigaction action {};
    action.sa_sigaction = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocked key wait returns, so the break is seen
    ::sigaction(SIGINT, &action, nullptr);
  }

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction ending {};
  ending.sa_handler = onEndingSignal;
  sigfillset(&ending.sa_mask);
  ending.sa_flags = SA_RESETHAND;
  auto handleEnding = [&](int signal) {
    if (!foundIgnored(signal)) ::sigaction(signal, &ending, nullptr);  // nohup stays in force
  };
  for (const int signal : endingSignals) handleEnding(signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) handleEnding(signal);
#endif

  if (!foundIgnored(SIGTSTP)) handleStopRequests();
  struct sigaction resume {};
  resume.sa_handler = onContinue;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  ::sigaction(SIGCONT, &resume, nullptr);
}

bool breakSignalled() { return breakFlag != 0; }

bool takeBreakShown() {
  if (!breakShownFlag) return false;
  breakShownFlag = 0;
  return true;
}

void stopProgram() {
  if (foundIgnored(SIGTSTP)) return;
  // The terminal is put back first, while the program has it. Then the whole
  // process group stops, as with the terminal's own Ctrl+Z: a shell script or
  // a pipeline that runs the program stops with it, so the shell that started
  // them sees the job stopped and takes the terminal back. The program stops
  // by the default action, at once, before any handler could be late.
  ttySuspend();
  setDefaultStop();
  ::kill(0, SIGTSTP);  // stopped here until continued
  handleStopRequests();
  ttyResume();
}

bool takeContinued() {
  if (!continuedFlag) return false;
  continuedFlag = 0;
  return true;
}

}  // namespace skymarks
