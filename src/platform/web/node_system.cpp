// SPDX-License-Identifier: MIT
// The system of skymarks.js under node: node's file system through
// Emscripten's NODERAWFS, the answers from standard input as bytes, the
// messages on standard output. There is no terminal: no line editor, no break
// key and no tone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "failure.h"
#include "platform/errno_failure.h"
#include "platform/fallback_screen.h"
#include "platform/system.h"

namespace skymarks {

namespace {

// Node's file system calls are synchronous, but a pipe that whoever started
// node left non-blocking still says "try again": then it is tried again.
bool tryAgain(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

FileIdentity keepOrdinaryFile(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw Failure(failure::fileAccess);
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

void closeDescriptor(int& fd) {
  if (fd < 0) return;
  const int closing = fd;
  fd = -1;
  if (::close(closing) != 0) throw Failure(failure::fileIo);
}

class NodeInputFile final : public InputFile {
 public:
  explicit NodeInputFile(int fd) : fd_(fd), identity_(keepOrdinaryFile(fd)) {}
  ~NodeInputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  size_t readBytes(char* buffer, size_t size) override {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (!tryAgain(errno)) throw Failure(failure::fileIo);
    }
  }
  FileIdentity identity() const override { return identity_; }
  void close() override { closeDescriptor(fd_); }

 private:
  int fd_;
  FileIdentity identity_;
};

class NodeOutputFile final : public OutputFile {
 public:
  explicit NodeOutputFile(int fd) : fd_(fd), identity_(keepOrdinaryFile(fd)) {}
  ~NodeOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileIdentity identity() const override { return identity_; }
  void makeEmpty() override {
    struct stat info;
    if (::fstat(fd_, &info) != 0) throw Failure(failure::fileIo);
    if (info.st_size != 0 && ::ftruncate(fd_, 0) != 0) throw Failure(failureOfWrite(errno));
  }
  // One write of the line and its end: Emscripten's writev would make one
  // call into node for each part.
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    line_.assign(text);
    line_.append(lineEnd);
    ssize_t written;
    do {
      written = ::write(fd_, line_.data(), line_.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) throw Failure(failureOfWrite(errno));
    if (static_cast<size_t>(written) != line_.size()) throw Failure(failure::diskFull);
  }
  void writeBlock(std::string_view bytes) override {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) throw Failure(failureOfWrite(errno));
      if (written == 0) throw Failure(failure::diskFull);
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }
  void close() override { closeDescriptor(fd_); }

 private:
  int fd_;
  FileIdentity identity_;
  std::string line_;  // the line and its end, written in one call
};

// Node opens without O_NONBLOCK, so a FIFO would be waited on: what stands at
// `name` is looked at first, and only an ordinary file is opened.
void refuseAllButOrdinaryFile(const std::string& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) throw Failure(failure::fileAccess);
}

class NodeFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& name) override {
    refuseAllButOrdinaryFile(name);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Failure(failureOfOpen(errno));
    return std::make_unique<NodeInputFile>(fd);
  }
  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override {
    refuseAllButOrdinaryFile(name);
    int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw Failure(failureOfOpen(errno));
    // A mode that lets no one write it is refused, root or not.
    struct stat info;
    if (::fstat(fd, &info) == 0 && (info.st_mode & 0222) == 0) {
      ::close(fd);
      throw Failure(failure::fileAccess);
    }
    return std::make_unique<NodeOutputFile>(fd);
  }
  std::string_view folderSeparators() const override { return "/"; }
  std::unique_ptr<InputFile> openStandardInput() override;
  std::unique_ptr<OutputFile> openStandardOutput() override;
};

// The standard streams as catalogs, whatever they are; never emptied or
// closed, since node's caller owns them. Only a file has an identity a
// catalog can share (node cannot stat every pipe).
FileIdentity identityOfStream(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    return FileIdentity{~std::uint64_t{0}, static_cast<std::uint64_t>(fd)};
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

class NodeStandardInput final : public InputFile {
 public:
  size_t readBytes(char* buffer, size_t size) override {
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (!tryAgain(errno)) throw Failure(failure::fileIo);
    }
  }
  FileIdentity identity() const override { return identity_; }
  void close() override {}

 private:
  FileIdentity identity_ = identityOfStream(STDIN_FILENO);
};

class NodeStandardOutput final : public OutputFile {
 public:
  FileIdentity identity() const override { return identity_; }
  void makeEmpty() override {}
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    writeBlock(std::string(text) + std::string(lineEnd));
  }
  void writeBlock(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (written < 0 && tryAgain(errno)) continue;
      if (written < 0) throw Failure(failureOfWrite(errno));
      if (written == 0) throw Failure(failure::diskFull);
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }
  void close() override {}

 private:
  FileIdentity identity_ = identityOfStream(STDOUT_FILENO);
};

std::unique_ptr<InputFile> NodeFileSystem::openStandardInput() { return std::make_unique<NodeStandardInput>(); }
std::unique_ptr<OutputFile> NodeFileSystem::openStandardOutput() { return std::make_unique<NodeStandardOutput>(); }

// Piped answers from standard input; never a terminal under node.
class NodeKeyboard final : public Keyboard {
 public:
  bool isTerminal() const override { return false; }
  void setMode(KeyboardMode) override {}
  Key readKey() override { throw Failure(failure::keyboardIo); }
  size_t readBytes(char* buffer, size_t size) override {
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno == EBADF) return 0;  // no standard input at all: no answers
      if (!tryAgain(errno)) throw Failure(failure::keyboardIo);
    }
  }
  bool breakRequested() override { return false; }
  bool takeBreakShown() override { return false; }
};

// Standard output (or standard error), 80 columns wide, never a terminal a
// person looks at.
class NodeScreen final : public Screen {
 public:
  explicit NodeScreen(int fd) : fd_(fd) {}
  bool isTerminal() const override { return false; }
  int width() override { return 80; }
  void write(std::string_view bytes) override {
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (tryAgain(errno)) continue;
        throw Failure(failure::screenIo);
      }
      data += written;
      size -= static_cast<size_t>(written);
    }
  }
  // No terminal: the bytes alone, no cursor to move.
  void show(const ScreenUpdate& update) override { write(update.bytes); }

 private:
  int fd_;
};

// Real time for the warning's pause; no tone can be heard.
class NodeClock final : public Clock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void waitUntil(TimePoint time) override {
    // One thread and no event loop to return to: the wait is a wait on the clock.
    while (now() < time) {
    }
  }
  void startTone(int, int) override {}
  void waitForTone() override {}
};

struct NodeSystem final : System {
  NodeSystem() {
    files = &fileSystem;
    keyboard = &keyboardPart;
    screen = screenPart.get();
    errors = &errorsPart;
    clock = &clockPart;
  }
  NodeFileSystem fileSystem;
  NodeKeyboard keyboardPart;
  NodeScreen outputPart{STDOUT_FILENO};
  NodeScreen errorsPart{STDERR_FILENO};
  // Once standard output has failed, the run's message goes to standard error.
  std::unique_ptr<Screen> screenPart = makeFallbackScreen(outputPart, &errorsPart);
  NodeClock clockPart;
};

}  // namespace

std::unique_ptr<System> makeSystem() { return std::make_unique<NodeSystem>(); }

}  // namespace skymarks
