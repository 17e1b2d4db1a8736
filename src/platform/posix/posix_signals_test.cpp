// SPDX-License-Identifier: MIT
// The signals that ask the program to end, caught while a run finishes its
// output and then ending the program; each case in a process of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_system.h"

namespace skymarks {
namespace {

constexpr int notAsPromised = 3;  // the exit status of a case whose check failed

TEST(PosixSignals, EachIsNotedThenEndsTheProgramWhenAsked) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          installSignalHandling();
          Signals& signals = posixSignals();
          if (signals.caughtSignal() != 0) ::_exit(notAsPromised);
          signals.catchEndingSignals();
          ::raise(number);
          ::raise(SIGTERM);  // a later one does not replace the first
          if (signals.caughtSignal() != number) ::_exit(notAsPromised);
          signals.endBy(signals.caughtSignal());
        },
        ::testing::KilledBySignal(number), "")
        << strsignal(number);
  }
}

TEST(PosixSignals, AWaitOnAPipeIsCutShort) {
  EXPECT_EXIT(
      {
        installSignalHandling();
        Signals& signals = posixSignals();
        signals.catchEndingSignals();
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) ::_exit(notAsPromised);
        const pid_t waiting = ::getpid();
        if (::fork() == 0) {
          ::usleep(100000);
          ::kill(waiting, SIGTERM);
          ::_exit(0);
        }
        ::alarm(5);  // a wait that went on would end by SIGALRM
        char byte;
        // Nothing is ever written: only the signal ends the wait.
        if (::read(pipeEnds[0], &byte, 1) != -1 || errno != EINTR) ::_exit(notAsPromised);
        if (signals.caughtSignal() != SIGTERM) ::_exit(notAsPromised);
        signals.endBy(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

TEST(PosixSignals, OneFoundIgnoredStaysIgnored) {
  // As nohup starts a program.
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        installSignalHandling();
        Signals& signals = posixSignals();
        signals.catchEndingSignals();
        ::raise(SIGHUP);
        ::_exit(signals.caughtSignal() == 0 ? 0 : notAsPromised);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace skymarks
