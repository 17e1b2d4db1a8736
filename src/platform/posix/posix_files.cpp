// SPDX-License-Identifier: MIT
// Catalog files on a POSIX system: the descriptor files (descriptor_files.h)
// over open(2), read(2), one writev(2) a line, write(2) of whole blocks and
// flock(2), for named catalogs and the standard streams alike.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_files.h"
#include "platform/posix/posix_system.h"

namespace skymarks {

namespace {

class PosixFileCalls final : public FileCalls {
 public:
  int open(const std::string& name, OpenFor how) override {
    // Not waiting on a FIFO or a device: only an ordinary file is kept, and
    // waited on from then on like any file.
    static constexpr int flags[] = {O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK, O_WRONLY | O_CREAT | O_EXCL};
    const int fd = ::open(name.c_str(), flags[static_cast<int>(how)] | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  int status(int fd, DescriptorStatus& status) override {
    struct stat info;
    if (::fstat(fd, &info) != 0) return -1;
    status.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    status.ordinaryFile = S_ISREG(info.st_mode);
    status.writable = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    status.size = static_cast<std::uint64_t>(info.st_size);
    return 0;
  }
  long read(int fd, char* buffer, size_t size) override { return ::read(fd, buffer, size); }
  long write(int fd, std::string_view bytes) override { return ::write(fd, bytes.data(), bytes.size()); }
  long writeLine(int fd, std::string_view text, std::string_view lineEnd) override {
    iovec parts[2] = {{const_cast<char*>(text.data()), text.size()},
                      {const_cast<char*>(lineEnd.data()), lineEnd.size()}};
    return ::writev(fd, parts, 2);
  }
  bool endRequested() override { return posixSignals().caughtSignal() != 0; }
  int truncate(int fd) override { return ::ftruncate(fd, 0); }
  // The lock is flock's: advisory, held by the open file until it is closed.
  int lock(int fd) override {
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    return locked;
  }
  int close(int fd) override { return ::close(fd); }
};

}  // namespace

std::unique_ptr<FileSystem> makePosixFileSystem() {
  // The calls hold nothing of their own: one set serves every run.
  static PosixFileCalls calls;
  return makeDescriptorFileSystem(calls, calls);
}

}  // namespace skymarks
