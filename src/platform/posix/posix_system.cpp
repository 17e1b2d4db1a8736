#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "failure.h"
#include "platform/posix/posix_system.h"

namespace skymarks {

namespace {

// Tones are the terminal's bell. A Linux virtual console lets the bell's pitch
// and length be set; they are set for one bell and put back right after it.
class PosixClock final : public Clock {
 public:
  PosixClock(int fd, bool sounds) : fd_(fd), sounds_(sounds) {}
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void waitUntil(TimePoint time) override { std::this_thread::sleep_until(time); }
  void startTone(int frequency, int milliseconds) override {
    const TimePoint started = now();
    if (!sounds_) return;  // only a tone that sounds is waited for
    std::string bell = "\a";
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "linux") == 0) {
      bell = "\x1b[10;" + std::to_string(frequency) + "]\x1b[11;" + std::to_string(milliseconds) + "]\a\x1b[10]\x1b[11]";
    }
    for (size_t done = 0; done < bell.size();) {
      const ssize_t written = ::write(fd_, bell.data() + done, bell.size() - done);
      if (written < 0) {
        if (errno == EINTR) continue;
        throw Failure(failure::screenIo);
      }
      done += static_cast<size_t>(written);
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
  int fd_;
  bool sounds_;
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
    screenPart = makePosixScreen(STDOUT_FILENO);
    files = fileSystem.get();
    keyboard = keyboardPart.get();
    screen = screenPart.get();
    // Tones sound where the echo is seen: on standard output when it is a
    // terminal, else on the keyboard's terminal (the bell goes into no file).
    int toneFd = STDOUT_FILENO;
    if (keyboard->isTerminal()) {
      if (screen->isTerminal()) {
        echo = screen;
      } else if (const int fd = echoDescriptor(); fd >= 0) {
        echoFd = fd == STDIN_FILENO ? -1 : fd;
        echoPart = makePosixScreen(fd);
        if (echoPart->isTerminal()) {
          echo = echoPart.get();
          toneFd = fd;
        }
      }
    }
    clockPart = makePosixClock(toneFd, echo != nullptr || screen->isTerminal());
    clock = clockPart.get();
  }
  ~PosixSystem() override {
    keyboardPart.reset();  // the terminal as found
    if (echoFd >= 0) ::close(echoFd);
  }

  std::unique_ptr<FileSystem> fileSystem;
  std::unique_ptr<Keyboard> keyboardPart;
  std::unique_ptr<Screen> screenPart;
  std::unique_ptr<Screen> echoPart;
  std::unique_ptr<Clock> clockPart;
  int echoFd = -1;
};

}  // namespace

std::unique_ptr<Clock> makePosixClock(int toneFd, bool toneSounds) {
  return std::make_unique<PosixClock>(toneFd, toneSounds);
}

std::unique_ptr<System> makeSystem() { return std::make_unique<PosixSystem>(); }

}  // namespace skymarks
