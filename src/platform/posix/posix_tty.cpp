// SPDX-License-Identifier: MIT
#include "platform/posix/posix_tty.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace skymarks {

namespace {

// The whole state, in one record. `fd` is the terminal while a mode is in
// force (-1: as found), and then `found` holds its settings as found;
// `changed` holds the mode's while `changedValid`. A handler reads `found`
// or `changed` only after seeing their flag set, and the program writes
// them only while it is clear.
struct TtyState {
  volatile std::sig_atomic_t fd = -1;
  volatile std::sig_atomic_t changedValid = 0;
  termios found{};
  termios changed{};
  sigset_t signalsFound{};
};

TtyState tty;

void fence() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// The settings of the terminal for each keyboard mode, from those found.
termios settingsFor(const termios& found, KeyboardMode mode) {
  termios changed = found;
  changed.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  // CR stays CR, so the LF of a CR LF typed ahead still joins its Enter.
  changed.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  if (mode == KeyboardMode::lineEditing) {
    // Ctrl+C, Ctrl+Z, Ctrl+D, Ctrl+\, Ctrl+S/Q and Ctrl+V arrive as bytes.
    changed.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN);
    changed.c_iflag &= ~static_cast<tcflag_t>(IXON | ISTRIP | BRKINT | INPCK);
  }
  changed.c_cc[VMIN] = 1;
  changed.c_cc[VTIME] = 0;
  return changed;
}

}  // namespace

bool ttyEnter(int fd, KeyboardMode mode) {
  if (tty.fd < 0) {
    termios found{};
    if (::tcgetattr(fd, &found) != 0) return false;
    tty.found = found;
    // SIGINT is held back outside the key waits, so one that comes just
    // before a wait is not missed.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::sigprocmask(SIG_BLOCK, &interrupt, &tty.signalsFound);
    fence();
    tty.fd = fd;
  }
  tty.changedValid = 0;
  fence();
  tty.changed = settingsFor(tty.found, mode);
  fence();
  tty.changedValid = 1;
  if (::tcsetattr(fd, TCSANOW, &tty.changed) != 0) {
    ttyLeave();
    return false;
  }
  return true;
}

void ttyLeave() {
  const int fd = tty.fd;
  if (fd < 0) return;
  tty.changedValid = 0;
  fence();
  while (::tcsetattr(fd, TCSANOW, &tty.found) != 0 && errno == EINTR) {
  }
  fence();
  tty.fd = -1;
  ::sigprocmask(SIG_SETMASK, &tty.signalsFound, nullptr);
}

void ttySuspend() {
  const int fd = tty.fd;
  if (fd >= 0 && ::tcgetpgrp(fd) == ::getpgrp()) ::tcsetattr(fd, TCSANOW, &tty.found);
}

void ttyResume() {
  const int fd = tty.fd;
  if (fd >= 0 && tty.changedValid) ::tcsetattr(fd, TCSANOW, &tty.changed);
}

const sigset_t* ttyKeyWaitMask() { return &tty.signalsFound; }

}  // namespace skymarks
