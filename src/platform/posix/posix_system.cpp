// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/fallback_screen.h"
#include "platform/posix/posix_system.h"
#include "platform/screen_choice.h"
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

struct PosixSystem final : System {
  PosixSystem() {
    installSignalHandling();
    fileSystem = makePosixFileSystem();
    keyboardPart = makePosixKeyboard(STDIN_FILENO);
    outputPart = makePosixScreen(STDOUT_FILENO);
    errorPart = makePosixScreen(STDERR_FILENO);
    // Once standard output has failed, the run's message goes to standard error.
    screenPart = makeFallbackScreen(*outputPart, errorPart.get());
    errors = errorPart.get();
    files = fileSystem.get();
    keyboard = keyboardPart.get();
    screen = screenPart.get();
    const ScreenChoice choice = chooseScreens(keyboard->isTerminal(), *screen, [this]() -> Screen* {
      const int fd = echoDescriptor();
      if (fd < 0) return nullptr;
      echoFd = fd == STDIN_FILENO ? -1 : fd;
      echoPart = makePosixScreen(fd);
      return echoPart.get();
    });
    echo = choice.echo;
    // The bell rings where the echo is seen; it goes into no file.
    clockPart = makePosixClock(choice.tones);
    clock = clockPart.get();
    signals = &posixSignals();
  }
  ~PosixSystem() override {
    keyboardPart.reset();  // the terminal as found
    if (echoFd >= 0) ::close(echoFd);
  }

  std::unique_ptr<FileSystem> fileSystem;
  std::unique_ptr<Keyboard> keyboardPart;
  std::unique_ptr<Screen> outputPart;
  std::unique_ptr<Screen> errorPart;
  std::unique_ptr<Screen> screenPart;
  std::unique_ptr<Screen> echoPart;
  std::unique_ptr<Clock> clockPart;
  int echoFd = -1;
};

}  // namespace

std::unique_ptr<Clock> makePosixClock(Screen* toneScreen) { return std::make_unique<PosixClock>(toneScreen); }

std::unique_ptr<System> makeSystem() { return std::make_unique<PosixSystem>(); }

}  // namespace skymarks
