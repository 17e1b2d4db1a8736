// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/posix/posix_system.h"
#include "platform/system_parts.h"
#include "platform/terminal_sequences.h"

namespace skymarks {

namespace {

// Tones are the bell of the terminal where the echo is seen, rung through
// its screen; where there is none, no tone sounds and none is waited for. A
// Linux virtual console lets the bell's pitch and length be set; they are set
// for one bell and put back right after it.
class PosixClock final : public Clock {
 public:
  explicit PosixClock(Screen* toneScreen) : toneScreen_(toneScreen) {}
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void waitUntil(TimePoint time) override { std::this_thread::sleep_until(time); }
  void startTone(int frequency, int milliseconds) override {
    const TimePoint started = now();
    if (toneScreen_ == nullptr) return;
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "linux") == 0) {
      toneScreen_->write(terminalSequence::linuxConsoleBell(frequency, milliseconds));
    } else {
      toneScreen_->write(terminalSequence::bell);
    }
    toneEnds_ = started + std::chrono::milliseconds(milliseconds);
    sounding_ = true;
  }
  void waitForTone() override {
    if (!sounding_) return;
    waitUntil(toneEnds_);
    sounding_ = false;
  }

 private:
  Screen* toneScreen_;
  bool sounding_ = false;
  TimePoint toneEnds_{};
};

// The descriptor the line editor echoes on when the keyboard is a terminal but
// standard output is not: the keyboard's own terminal, standard input itself
// when it is open for writing too. -1 when there is none to write to.
int echoDescriptor() {
  const int mode = ::fcntl(STDIN_FILENO, F_GETFL);
  if (mode >= 0 && (mode & O_ACCMODE) == O_RDWR) return STDIN_FILENO;
  struct stat keyboard;
  if (::fstat(STDIN_FILENO, &keyboard) != 0) return -1;
  // The terminal by its name; the controlling terminal when that is the same.
  for (const char* name : {static_cast<const char*>(::ttyname(STDIN_FILENO)), "/dev/tty"}) {
    if (name == nullptr) continue;
    const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && opened.st_rdev == keyboard.st_rdev) return fd;
    ::close(fd);
  }
  return -1;
}

struct PosixSystem final : SystemParts {
  PosixSystem() {
    installSignalHandling();
    PartMakers make;
    make.files = makePosixFileSystem;
    make.keyboard = [] { return makePosixKeyboard(STDIN_FILENO); };
    make.output = [] { return makePosixScreen(STDOUT_FILENO); };
    make.errors = [] { return makePosixScreen(STDERR_FILENO); };
    make.keyboardsOwnScreen = [this]() -> std::unique_ptr<Screen> {
      const int fd = echoDescriptor();
      if (fd < 0) return nullptr;
      echoFd = fd == STDIN_FILENO ? -1 : fd;
      return makePosixScreen(fd);
    };
    make.clock = makePosixClock;  // the bell of the terminal where the echo is seen
    wireSystem(*this, make);
    signals = &posixSignals();
  }
  ~PosixSystem() override {
    keyboardPart.reset();  // the terminal as found
    if (echoFd >= 0) ::close(echoFd);
  }

  int echoFd = -1;
};

}  // namespace

std::unique_ptr<Clock> makePosixClock(Screen* toneScreen) { return std::make_unique<PosixClock>(toneScreen); }

std::unique_ptr<System> makeSystem() { return std::make_unique<PosixSystem>(); }

}  // namespace skymarks
