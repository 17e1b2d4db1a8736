// SPDX-License-Identifier: MIT
#include "platform/descriptor_files.h"

#include <cerrno>

#include "failure.h"
#include "platform/errno_failure.h"

namespace skymarks {

namespace {

constexpr int standardInput = 0;
constexpr int standardOutput = 1;

// Runs `call` again while a signal cuts it short, unless the signal asked
// the program to end: then its -1 (EINTR) is the answer.
template <class Call>
long untilDone(DescriptorCalls& calls, Call call) {
  for (;;) {
    const long done = call();
    if (done >= 0 || errno != EINTR || calls.endRequested()) return done;
  }
}

// Writes all of `bytes`, as many calls as it takes: a pipe takes a large
// block in parts, and a signal may cut a write short.
void writeAll(DescriptorCalls& calls, int fd, std::string_view bytes) {
  if (fd < 0) throw Failure(failure::fileNotOpen);
  while (!bytes.empty()) {
    const long written = untilDone(calls, [&] { return calls.write(fd, bytes); });
    if (written < 0) throw Failure(failureOfWrite(errno));
    if (written == 0) throw Failure(failure::diskFull);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void closeDescriptor(FileCalls& files, int& fd) {
  if (fd < 0) return;
  const int closing = fd;
  fd = -1;
  // Linux closes the descriptor even when close reports EINTR.
  if (files.close(closing) != 0 && errno != EINTR) throw Failure(failure::fileIo);
}

// Takes a descriptor just opened, which must be an ordinary file and, for
// writing, one whose mode lets someone write it: a file no one may write is
// refused as it is for any other user, even where the program runs as root,
// who may write it all the same. Anything else is closed again and refused.
FileIdentity keepOrdinaryFile(FileCalls& files, int fd, OpenFor how) {
  DescriptorStatus status;
  if (files.status(fd, status) != 0 || !status.ordinaryFile || (how != OpenFor::reading && !status.writable)) {
    files.close(fd);
    throw Failure(failure::fileAccess);
  }
  return status.identity;
}

// A catalog being read: a file this run opened (`files` set), closed when it
// is done with, or standard input, left open for the process's caller.
class DescriptorInput final : public InputFile {
 public:
  DescriptorInput(DescriptorCalls& calls, FileCalls* files, int fd, FileIdentity identity)
      : calls_(calls), files_(files), fd_(fd), identity_(identity) {}
  ~DescriptorInput() override {
    if (files_ != nullptr && fd_ >= 0) files_->close(fd_);
  }
  size_t readBytes(char* buffer, size_t size) override {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    // A pipe that waits for its writer is left when a signal asks the
    // program to end: the run then stops where it is.
    const long got = untilDone(calls_, [&] { return calls_.read(fd_, buffer, size); });
    if (got < 0) throw Failure(failure::fileIo);
    return static_cast<size_t>(got);
  }
  FileIdentity identity() const override { return identity_; }
  void close() override {
    if (files_ != nullptr) closeDescriptor(*files_, fd_);
    fd_ = -1;
  }

 private:
  DescriptorCalls& calls_;
  FileCalls* files_;
  int fd_;
  FileIdentity identity_;
};

// A catalog being written: a file this run opened and holds (`files` set),
// or standard output, which is never locked, emptied or closed, since the
// process's caller owns it.
class DescriptorOutput final : public OutputFile {
 public:
  DescriptorOutput(DescriptorCalls& calls, FileCalls* files, int fd, FileIdentity identity)
      : calls_(calls), files_(files), fd_(fd), identity_(identity) {}
  ~DescriptorOutput() override {
    if (files_ != nullptr && fd_ >= 0) files_->close(fd_);
  }
  FileIdentity identity() const override { return identity_; }
  void makeEmpty() override {
    if (files_ == nullptr) return;
    DescriptorStatus status;
    if (files_->status(fd_, status) != 0) throw Failure(failure::fileIo);
    // An empty file (a new one) needs no truncation; sparing it also spares
    // the flush that some file systems start on closing a truncated file.
    if (status.size != 0 && files_->truncate(fd_) != 0) throw Failure(failureOfWrite(errno));
  }
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    const long written = untilDone(calls_, [&] { return calls_.writeLine(fd_, text, lineEnd); });
    if (written < 0) throw Failure(failureOfWrite(errno));
    const size_t done = static_cast<size_t>(written);
    if (done == text.size() + lineEnd.size()) return;
    // A file that takes less is full; a pipe or a terminal takes the rest
    // in further calls.
    if (files_ != nullptr) throw Failure(failure::diskFull);
    if (done < text.size()) {
      writeAll(calls_, fd_, text.substr(done));
      writeAll(calls_, fd_, lineEnd);
    } else {
      writeAll(calls_, fd_, lineEnd.substr(done - text.size()));
    }
  }
  void writeBlock(std::string_view bytes) override { writeAll(calls_, fd_, bytes); }
  void close() override {
    if (files_ != nullptr) closeDescriptor(*files_, fd_);
    fd_ = -1;
  }

 private:
  DescriptorCalls& calls_;
  FileCalls* files_;
  int fd_;
  FileIdentity identity_;
};

// A standard stream's identity: its file's when it is an ordinary file, the
// only kind a catalog it is compared with can share; one of its own when it
// is a pipe or a terminal.
FileIdentity streamIdentity(DescriptorCalls& streams, int fd) {
  DescriptorStatus status;
  if (streams.status(fd, status) != 0) throw Failure(failure::fileNotFound);
  return status.ordinaryFile ? status.identity : FileIdentity{~std::uint64_t{0}, static_cast<std::uint64_t>(fd)};
}

class DescriptorFileSystem final : public FileSystem {
 public:
  DescriptorFileSystem(FileCalls& files, DescriptorCalls& streams) : files_(files), streams_(streams) {}

  std::unique_ptr<InputFile> openForReading(const std::string& name) override {
    const int fd = files_.open(name, OpenFor::reading);
    if (fd < 0) throw Failure(failureOfOpen(errno));
    const FileIdentity identity = keepOrdinaryFile(files_, fd, OpenFor::reading);
    return std::make_unique<DescriptorInput>(files_, &files_, fd, identity);
  }

  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override {
    int fd = files_.open(name, OpenFor::writingExisting);
    if (fd < 0 && errno == ENOENT) fd = files_.open(name, OpenFor::writingNew);
    if (fd < 0) throw Failure(failureOfOpen(errno));
    const FileIdentity identity = keepOrdinaryFile(files_, fd, OpenFor::writingExisting);
    // One writer at a time: a second run in the same folder must not mix its
    // lines into this one's.
    if (files_.lock(fd) != 0) {
      const int error = errno;
      files_.close(fd);
      throw Failure(error == EWOULDBLOCK ? failure::fileAccess : failure::fileIo);
    }
    return std::make_unique<DescriptorOutput>(files_, &files_, fd, identity);
  }

  std::string_view folderSeparators() const override { return "/"; }

  // Whatever the standard streams are (a file, a pipe, a terminal), they are
  // read and written as they come.
  std::unique_ptr<InputFile> openStandardInput() override {
    return std::make_unique<DescriptorInput>(streams_, nullptr, standardInput, streamIdentity(streams_, standardInput));
  }
  std::unique_ptr<OutputFile> openStandardOutput() override {
    return std::make_unique<DescriptorOutput>(streams_, nullptr, standardOutput,
                                              streamIdentity(streams_, standardOutput));
  }

 private:
  FileCalls& files_;
  DescriptorCalls& streams_;
};

}  // namespace

std::unique_ptr<FileSystem> makeDescriptorFileSystem(FileCalls& files, DescriptorCalls& streams) {
  return std::make_unique<DescriptorFileSystem>(files, streams);
}

}  // namespace skymarks
