// SPDX-License-Identifier: MIT
// Catalog files on a POSIX system: open(2), read(2), one writev(2) a line, or
// write(2) of whole blocks; the standard streams as catalogs too.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "failure.h"
#include "platform/errno_failure.h"
#include "platform/posix/posix_system.h"

namespace skymarks {

namespace {

FileIdentity identityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Takes an open descriptor that must be an ordinary file: waits on it from
// now on like any file, or closes it and fails.
FileIdentity keepOrdinaryFile(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw Failure(failure::fileAccess);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return identityOf(info);
}

// Writes all of `bytes`, as many calls as it takes: a pipe takes a large
// block in parts, and a signal may cut a write short.
void writeAll(int fd, std::string_view bytes) {
  if (fd < 0) throw Failure(failure::fileNotOpen);
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // A write that waits on a full pipe is left when a signal asks the
    // program to end.
    if (written < 0 && errno == EINTR && posixSignals().caughtSignal() != 0) throw Failure(failure::fileIo);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw Failure(failureOfWrite(errno));
    if (written == 0) throw Failure(failure::diskFull);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// A file whose mode lets no one write it is refused, as it is for any other
// user, even where the program runs as root, who may write it all the same.
void refuseReadOnly(int fd) {
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    ::close(fd);
    throw Failure(failure::fileAccess);
  }
}

void closeDescriptor(int& fd) {
  if (fd < 0) return;
  const int closing = fd;
  fd = -1;
  // Linux closes the descriptor even when close reports EINTR.
  if (::close(closing) != 0 && errno != EINTR) throw Failure(failure::fileIo);
}

class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd), identity_(keepOrdinaryFile(fd)) {}
  ~PosixInputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  size_t readBytes(char* buffer, size_t size) override {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) throw Failure(failure::fileIo);
    }
  }
  FileIdentity identity() const override { return identity_; }
  void close() override { closeDescriptor(fd_); }

 private:
  int fd_;
  FileIdentity identity_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd), identity_(keepOrdinaryFile(fd)) {
    // One writer at a time: a second run in the same folder must not mix its
    // lines into this one's.
    int locked;
    do {
      locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      throw Failure(error == EWOULDBLOCK ? failure::fileAccess : failure::fileIo);
    }
  }
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileIdentity identity() const override { return identity_; }
  void makeEmpty() override {
    struct stat info;
    if (::fstat(fd_, &info) != 0) throw Failure(failure::fileIo);
    // An empty file (a new one) needs no truncation; sparing it also spares
    // the flush that some file systems start on closing a truncated file.
    if (info.st_size != 0 && ::ftruncate(fd_, 0) != 0) throw Failure(failureOfWrite(errno));
  }
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    iovec parts[2] = {{const_cast<char*>(text.data()), text.size()},
                      {const_cast<char*>(lineEnd.data()), lineEnd.size()}};
    ssize_t written;
    do {
      written = ::writev(fd_, parts, 2);
    } while (written < 0 && errno == EINTR);
    if (written < 0) throw Failure(failureOfWrite(errno));
    if (static_cast<size_t>(written) != text.size() + lineEnd.size()) throw Failure(failure::diskFull);
  }
  void writeBlock(std::string_view bytes) override { writeAll(fd_, bytes); }
  void close() override { closeDescriptor(fd_); }

 private:
  int fd_;
  FileIdentity identity_;
};

// The standard streams as catalogs: whatever they are (a file, a pipe, a
// terminal), read and written as they come; never locked, emptied or closed,
// since the process's caller owns them.
class PosixStandardInput final : public InputFile {
 public:
  PosixStandardInput() {
    struct stat info;
    if (::fstat(STDIN_FILENO, &info) != 0) throw Failure(failure::fileNotFound);
    identity_ = identityOf(info);
  }
  size_t readBytes(char* buffer, size_t size) override {
    if (closed_) throw Failure(failure::fileNotOpen);
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) throw Failure(failure::fileIo);
      // A pipe that waits for its writer is left when a signal asks the
      // program to end: the run then stops where it is.
      if (posixSignals().caughtSignal() != 0) throw Failure(failure::fileIo);
    }
  }
  FileIdentity identity() const override { return identity_; }
  void close() override { closed_ = true; }

 private:
  FileIdentity identity_;
  bool closed_ = false;
};

class PosixStandardOutput final : public OutputFile {
 public:
  PosixStandardOutput() {
    struct stat info;
    if (::fstat(STDOUT_FILENO, &info) != 0) throw Failure(failure::fileNotFound);
    // Only a file can be the catalog read: a pipe or a terminal is no file.
    if (S_ISREG(info.st_mode)) identity_ = identityOf(info);
  }
  FileIdentity identity() const override { return identity_; }
  void makeEmpty() override {}
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    writeBlock(text);
    writeBlock(lineEnd);
  }
  void writeBlock(std::string_view bytes) override {
    if (closed_) throw Failure(failure::fileNotOpen);
    writeAll(STDOUT_FILENO, bytes);
  }
  void close() override { closed_ = true; }

 private:
  FileIdentity identity_{~std::uint64_t{0}, ~std::uint64_t{0}};
  bool closed_ = false;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& name) override {
    // Not waiting on a FIFO or a device: only an ordinary file is kept.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw Failure(failureOfOpen(errno));
    return std::make_unique<PosixInputFile>(fd);
  }

  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override {
    int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) throw Failure(failureOfOpen(errno));
    refuseReadOnly(fd);
    return std::make_unique<PosixOutputFile>(fd);
  }

  std::string_view folderSeparators() const override { return "/"; }

  std::unique_ptr<InputFile> openStandardInput() override { return std::make_unique<PosixStandardInput>(); }
  std::unique_ptr<OutputFile> openStandardOutput() override { return std::make_unique<PosixStandardOutput>(); }
};

}  // namespace

std::unique_ptr<FileSystem> makePosixFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace skymarks
