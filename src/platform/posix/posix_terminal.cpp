// SPDX-License-Identifier: MIT
// The keyboard and the screen of a POSIX terminal, and piped answers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "failure.h"
#include "platform/control_bytes.h"
#include "platform/keyboard_mode.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_tty.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_sequences.h"

namespace skymarks {

namespace {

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

bool openForWritingOnly(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_WRONLY;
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
  // The moves as the terminal's sequences among the bytes: one write.
  void show(const ScreenUpdate& update) override {
    std::string bytes;
    size_t done = 0;
    for (const ScreenUpdate::Move& move : update.moves) {
      bytes.append(update.bytes, done, move.before - done);
      done = move.before;
      if (move.rowsUp > 0) bytes += terminalSequence::cursorUp(move.rowsUp);
      bytes += terminalSequence::toColumnOne;
      if (move.column > 1) bytes += terminalSequence::cursorForward(move.column - 1);
    }
    bytes.append(update.bytes, done);
    write(bytes);
  }

 private:
  int fd_;
  bool isTerminal_;
};

class PosixKeyboard final : public Keyboard, private TerminalBytes, private ModeSteps {
 public:
  explicit PosixKeyboard(int fd) : fd_(fd), isTerminal_(::isatty(fd) == 1) {}
  ~PosixKeyboard() override { setMode(KeyboardMode::asFound); }

  bool isTerminal() const override { return isTerminal_; }

  void setMode(KeyboardMode mode) override {
    if (isTerminal_) changeMode(mode_, mode, *this);
  }

  Key readKey() override {
    for (;;) {
      Key key;
      try {
        key = decoder_.readKey(*this);
      } catch (const Continued&) {
        return Key{KeyKind::redisplay, 0};
      }
      if (key.kind == KeyKind::character && key.character == controlByte::ctrlZ) {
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
      // An input open for writing only is what GNU nohup puts in place of
      // the terminal ("ignoring input"): no answer will ever come, which is
      // the end of the input, as when the terminal itself goes away.
      if (errno == EBADF && openForWritingOnly(fd_)) return 0;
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
      const int ready = ::ppoll(&wanted, 1, milliseconds < 0 ? nullptr : &limit, ttyKeyWaitMask());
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

  // The terminal's owner takes the steps between modes.
  bool enter(KeyboardMode mode) override {
    const bool entered = ttyEnter(fd_, mode);
    takeContinued();  // a stop before now changed nothing the editor drew
    return entered;
  }
  void leave() override { ttyLeave(); }

  // Thrown out of a wait for a new key when the program was stopped and
  // continued meanwhile.
  struct Continued {};

  static constexpr unsigned char breakByte = controlByte::ctrlC;  // what a break reads as

  int fd_;
  bool isTerminal_;
  KeyboardMode mode_ = KeyboardMode::asFound;
  TerminalKeyDecoder decoder_;
};

}  // namespace

std::unique_ptr<Screen> makePosixScreen(int fd) { return std::make_unique<PosixScreen>(fd); }

std::unique_ptr<Keyboard> makePosixKeyboard(int fd) { return std::make_unique<PosixKeyboard>(fd); }

}  // namespace skymarks
