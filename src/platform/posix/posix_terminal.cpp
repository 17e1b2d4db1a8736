// The keyboard and the screen of a POSIX terminal, and piped answers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "failure.h"
#include "platform/posix/posix_system.h"
#include "platform/terminal_keys.h"

namespace skymarks {

namespace {

constexpr unsigned char ctrlZ = 26;

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // An output left non-blocking by whoever started us: wait until it
        // takes more, as a blocking one would.
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      throw Failure(failure::screenIo);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

class PosixScreen final : public Screen {
 public:
  explicit PosixScreen(int fd) : fd_(fd), isTerminal_(::isatty(fd) == 1) {}
  bool isTerminal() const override { return isTerminal_; }
  int width() override {
    if (!isTerminal_) return 80;
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
  }
  void write(std::string_view bytes) override { writeAll(fd_, bytes.data(), bytes.size()); }
  void moveCursor(int rowsUp, int column) override {
    std::string move;
    if (rowsUp > 0) move += "\x1b[" + std::to_string(rowsUp) + "A";
    move += "\r";
    if (column > 1) move += "\x1b[" + std::to_string(column - 1) + "C";
    write(move);
  }

 private:
  int fd_;
  bool isTerminal_;
};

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

class PosixKeyboard final : public Keyboard, private TerminalBytes {
 public:
  explicit PosixKeyboard(int fd) : fd_(fd), isTerminal_(::isatty(fd) == 1) {}
  ~PosixKeyboard() override { setMode(KeyboardMode::asFound); }

  bool isTerminal() const override { return isTerminal_; }

  void setMode(KeyboardMode mode) override {
    if (!isTerminal_ || mode == mode_) return;
    if (mode == KeyboardMode::asFound) {
      restore();
      return;
    }
    if (mode_ == KeyboardMode::asFound) {
      if (::tcgetattr(fd_, &found_) != 0) {
        if (mode == KeyboardMode::lineEditing) throw Failure(failure::keyboardIo);
        return;  // the pause of a beep goes on without it
      }
      // SIGINT is held back outside the key waits, so one that comes just
      // before a wait is not missed.
      sigset_t interrupt;
      sigemptyset(&interrupt);
      sigaddset(&interrupt, SIGINT);
      ::sigprocmask(SIG_BLOCK, &interrupt, &signalsFound_);
    }
    const termios changed = settingsFor(found_, mode);
    keepTerminalSettings(fd_, found_, changed);
    mode_ = mode;
    if (::tcsetattr(fd_, TCSANOW, &changed) != 0) {
      restore();
      if (mode == KeyboardMode::lineEditing) throw Failure(failure::keyboardIo);
    }
    takeContinued();  // a stop before now changed nothing the editor drew
  }

  Key readKey() override {
    for (;;) {
      Key key;
      try {
        key = decoder_.readKey(*this);
      } catch (const Continued&) {
        return Key{KeyKind::redisplay, 0};
      }
      if (key.kind == KeyKind::character && key.character == ctrlZ) {
        stopProgram();
        if (takeContinued()) return Key{KeyKind::redisplay, 0};
        continue;
      }
      return key;
    }
  }

  size_t readBytes(char* buffer, size_t size) override {
    for (;;) {
      if (breakSignalled()) return 0;
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Input left in non-blocking mode: no answer yet is not the end of
        // the input; wait for one.
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) throw Failure(failure::keyboardIo);
        continue;
      }
      throw Failure(failure::keyboardIo);
    }
  }

  bool breakRequested() override { return breakSignalled(); }
  bool takeBreakShown() override { return skymarks::takeBreakShown(); }

 private:
  // One byte from the terminal, waiting at most `milliseconds` (-1: as long
  // as it takes). A break or a continued stop ends the wait early: the
  // decoder then gets nothing, or, waiting without limit, the key that tells.
  std::optional<unsigned char> nextByte(int milliseconds) override {
    for (;;) {
      if (breakSignalled()) return breakByte;
      // A stop while no key was awaited (echoing, or within an escape wait)
      // also changed the screen.
      if (milliseconds < 0 && takeContinued()) throw Continued{};
      pollfd wanted{fd_, POLLIN, 0};
      timespec limit{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
      const int ready = ::ppoll(&wanted, 1, milliseconds < 0 ? nullptr : &limit, &signalsFound_);
      if (ready < 0) {
        if (errno != EINTR) throw Failure(failure::keyboardIo);
        continue;
      }
      if (ready == 0) return std::nullopt;
      unsigned char byte;
      const ssize_t got = ::read(fd_, &byte, 1);
      if (got == 1) return byte;
      // A terminal that has gone away (hung up, or the other side of a pseudo
      // terminal closed) gives the end of input or EIO.
      if (got == 0 || errno == EIO) throw Failure(failure::keyboardEnded);
      if (errno != EINTR && errno != EAGAIN) throw Failure(failure::keyboardIo);
    }
  }

  void restore() {
    if (mode_ == KeyboardMode::asFound) return;
    mode_ = KeyboardMode::asFound;
    while (::tcsetattr(fd_, TCSANOW, &found_) != 0 && errno == EINTR) {
    }
    forgetTerminalSettings();
    ::sigprocmask(SIG_SETMASK, &signalsFound_, nullptr);
  }

  // Thrown out of a wait for a new key when the program was stopped and
  // continued meanwhile.
  struct Continued {};

  static constexpr unsigned char breakByte = 3;  // what a break reads as: Ctrl+C

  int fd_;
  bool isTerminal_;
  KeyboardMode mode_ = KeyboardMode::asFound;
  termios found_{};
  sigset_t signalsFound_{};
  TerminalKeyDecoder decoder_;
};

}  // namespace

std::unique_ptr<Screen> makePosixScreen(int fd) { return std::make_unique<PosixScreen>(fd); }

std::unique_ptr<Keyboard> makePosixKeyboard(int fd) { return std::make_unique<PosixKeyboard>(fd); }

}  // namespace skymarks
