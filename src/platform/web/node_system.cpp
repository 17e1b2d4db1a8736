// SPDX-License-Identifier: MIT
// The system of skymarks.js under node: catalog files through node's own
// file calls, the standard streams through Emscripten's NODERAWFS (the
// answers from standard input as bytes, the messages on standard output).
// There is no terminal: no line editor, no break key and no tone.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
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

// Catalog files are opened through node's own calls with the name as bytes
// (a Buffer): Emscripten's file system would hand node the name as UTF-8 text,
// and a name holding bytes that are not UTF-8 would then name another file.
// Each call gives its result, or -1 with the code of node's error (such as
// "ENOENT") written to `code`.
constexpr size_t errorCodeSize = 32;

// Opens `name` (`length` bytes): for reading (`how` 0), for writing an
// existing file (1), or creating one that does not exist yet (2). Never
// waits on a FIFO or a device, and keeps only an ordinary file, and for
// writing only one whose mode lets someone write it (root or not): another
// is closed again and refused as EACCES.
EM_JS(int, nodeOpen, (const char* name, int length, int how, char* code), {
  const fs = require('fs');
  const c = fs.constants;
  const path = Buffer.from(HEAPU8.slice(name, name + length));
  const flags = [ c.O_RDONLY | c.O_NONBLOCK, c.O_WRONLY | c.O_NONBLOCK, c.O_WRONLY | c.O_CREAT | c.O_EXCL ][how];
  let fd = -1;
  try {
    fd = fs.openSync(path, flags, 438);  // 0666
    const info = fs.fstatSync(fd);
    if (!info.isFile() || (how != 0 && (info.mode & 146) == 0)) {  // 0222
      fs.closeSync(fd);
      fd = -1;
      throw {code : 'EACCES'};
    }
    return fd;
  } catch (e) {
    const text = String((e && e.code) || 'EIO').slice(0, 31);
    for (let i = 0; i < text.length; ++i) HEAPU8[code + i] = text.charCodeAt(i) & 0x7f;
    HEAPU8[code + text.length] = 0;
    return -1;
  }
});

// Reads up to `size` bytes of `fd` into `buffer`, or writes `size` bytes
// from it (`writing`); the count done.
EM_JS(int, nodeTransfer, (int fd, char* buffer, int size, int writing, char* code), {
  const fs = require('fs');
  try {
    return writing ? fs.writeSync(fd, HEAPU8, buffer, size) : fs.readSync(fd, HEAPU8, buffer, size, null);
  } catch (e) {
    const text = String((e && e.code) || 'EIO').slice(0, 31);
    for (let i = 0; i < text.length; ++i) HEAPU8[code + i] = text.charCodeAt(i) & 0x7f;
    HEAPU8[code + text.length] = 0;
    return -1;
  }
});

// What else a catalog file needs: its identity into `identity` (the volume
// and the index, each as two 32-bit halves, low first) (`what` 0), its length
// set to 0 where it is not (1), closing (2). 0 when done.
EM_JS(int, nodeFileCall, (int fd, int what, unsigned* identity, char* code), {
  const fs = require('fs');
  try {
    if (what == 0) {
      const info = fs.fstatSync(fd, {bigint : true});
      const low = BigInt(0xffffffff);
      const high = BigInt(32);
      const halves = [ info.dev & low, info.dev >> high, info.ino & low, info.ino >> high ];
      for (let i = 0; i < 4; ++i) HEAPU32[(identity >> 2) + i] = Number(halves[i]);
    } else if (what == 1) {
      // An empty file (a new one) needs no truncation.
      if (fs.fstatSync(fd).size != 0) fs.ftruncateSync(fd, 0);
    } else {
      fs.closeSync(fd);
    }
    return 0;
  } catch (e) {
    const text = String((e && e.code) || 'EIO').slice(0, 31);
    for (let i = 0; i < text.length; ++i) HEAPU8[code + i] = text.charCodeAt(i) & 0x7f;
    HEAPU8[code + text.length] = 0;
    return -1;
  }
});

// The errno of node's error code, as the failures are told by errno.
int errnoOfCode(const char* code) {
  static constexpr struct {
    const char* code;
    int error;
  } known[] = {
      {"ENOENT", ENOENT},   {"ENOTDIR", ENOTDIR}, {"EACCES", EACCES}, {"EPERM", EPERM},
      {"EISDIR", EISDIR},   {"EROFS", EROFS},     {"ENXIO", ENXIO},   {"ELOOP", ELOOP},
      {"ETXTBSY", ETXTBSY}, {"ENOSPC", ENOSPC},   {"EDQUOT", EDQUOT}, {"ENAMETOOLONG", ENAMETOOLONG},
      {"ENOMEM", ENOMEM},   {"EFBIG", EFBIG},     {"EAGAIN", EAGAIN}, {"EINTR", EINTR},
      {"EBADF", EBADF},
  };
  for (const auto& entry : known) {
    if (std::strcmp(entry.code, code) == 0) return entry.error;
  }
  return EIO;
}

class NodeFile {
 public:
  explicit NodeFile(int fd) : fd_(fd) {}
  NodeFile(const NodeFile&) = delete;
  NodeFile& operator=(const NodeFile&) = delete;
  ~NodeFile() {
    if (fd_ >= 0) nodeFileCall(fd_, 2, nullptr, code_);
  }
  FileIdentity identity() {
    unsigned halves[4] = {};
    if (nodeFileCall(fd_, 0, halves, code_) != 0) throw Failure(failure::fileIo);
    return FileIdentity{halves[0] | (std::uint64_t{halves[1]} << 32), halves[2] | (std::uint64_t{halves[3]} << 32)};
  }
  size_t read(char* buffer, size_t size) {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    for (;;) {
      const int got = nodeTransfer(fd_, buffer, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0, code_);
      if (got >= 0) return static_cast<size_t>(got);
      if (!tryAgain(errnoOfCode(code_))) throw Failure(failure::fileIo);
    }
  }
  // All of `bytes`, in as few calls as node takes them in.
  void write(std::string_view bytes) {
    if (fd_ < 0) throw Failure(failure::fileNotOpen);
    while (!bytes.empty()) {
      const int part = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 30));
      const int written = nodeTransfer(fd_, const_cast<char*>(bytes.data()), part, 1, code_);
      if (written < 0 && tryAgain(errnoOfCode(code_))) continue;
      if (written < 0) throw Failure(failureOfWrite(errnoOfCode(code_)));
      if (written == 0) throw Failure(failure::diskFull);
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }
  void makeEmpty() {
    if (nodeFileCall(fd_, 1, nullptr, code_) != 0) throw Failure(failureOfWrite(errnoOfCode(code_)));
  }
  void close() {
    if (fd_ < 0) return;
    const int closing = fd_;
    fd_ = -1;
    if (nodeFileCall(closing, 2, nullptr, code_) != 0) throw Failure(failure::fileIo);
  }

 private:
  int fd_;
  char code_[errorCodeSize] = {};
};

class NodeInputFile final : public InputFile {
 public:
  explicit NodeInputFile(int fd) : file_(fd), identity_(file_.identity()) {}
  size_t readBytes(char* buffer, size_t size) override { return file_.read(buffer, size); }
  FileIdentity identity() const override { return identity_; }
  void close() override { file_.close(); }

 private:
  NodeFile file_;
  FileIdentity identity_;
};

class NodeOutputFile final : public OutputFile {
 public:
  explicit NodeOutputFile(int fd) : file_(fd), identity_(file_.identity()) {}
  FileIdentity identity() const override { return identity_; }
  void makeEmpty() override { file_.makeEmpty(); }
  // One write of the line and its end.
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    line_.assign(text);
    line_.append(lineEnd);
    file_.write(line_);
  }
  void writeBlock(std::string_view bytes) override { file_.write(bytes); }
  void close() override { file_.close(); }

 private:
  NodeFile file_;
  FileIdentity identity_;
  std::string line_;  // the line and its end, written in one call
};

// Opens `name` as nodeOpen does, or raises the failure of the open.
int openByBytes(const std::string& name, int how) {
  char code[errorCodeSize] = {};
  const int fd = nodeOpen(name.data(), static_cast<int>(name.size()), how, code);
  if (fd < 0) {
    const int error = errnoOfCode(code);
    if (how == 1 && error == ENOENT) return openByBytes(name, 2);
    throw Failure(failureOfOpen(error));
  }
  return fd;
}

class NodeFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& name) override {
    return std::make_unique<NodeInputFile>(openByBytes(name, 0));
  }
  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override {
    return std::make_unique<NodeOutputFile>(openByBytes(name, 1));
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
