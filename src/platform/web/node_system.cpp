// SPDX-License-Identifier: MIT
// The system of skymarks.js under node: catalog files through node's own
// file calls, the standard streams through Emscripten's NODERAWFS (the
// answers from standard input as bytes, the messages on standard output).
// There is no terminal: no line editor, no break key and no tone.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "failure.h"
#include "platform/descriptor_files.h"
#include "platform/system_parts.h"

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

// Opens `name` (`length` bytes) for reading (`how` 0), for writing an
// existing file (1), or creating one that does not exist yet (2). Node's open
// takes O_NONBLOCK, so a FIFO or a device is never waited on.
EM_JS(int, nodeOpen, (const char* name, int length, int how, char* code), {
  const fs = require('fs');
  const c = fs.constants;
  const path = Buffer.from(HEAPU8.slice(name, name + length));
  const flags = [ c.O_RDONLY | c.O_NONBLOCK, c.O_WRONLY | c.O_NONBLOCK, c.O_WRONLY | c.O_CREAT | c.O_EXCL ][how];
  try {
    return fs.openSync(path, flags, 438);  // 0666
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

// What else a catalog file needs: its status into `status` (`what` 0): the
// volume, the index and the length, each as two 32-bit halves, low first,
// then whether it is an ordinary file and its mode's permissions; its length
// set to 0 (1); closing (2). 0 when done.
EM_JS(int, nodeFileCall, (int fd, int what, unsigned* status, char* code), {
  const fs = require('fs');
  try {
    if (what == 0) {
      const info = fs.fstatSync(fd, {bigint : true});
      const low = BigInt(0xffffffff);
      const high = BigInt(32);
      const words = [
        info.dev & low, info.dev >> high, info.ino & low, info.ino >> high, info.size & low, info.size >> high,
        BigInt(info.isFile() ? 1 : 0), info.mode & BigInt(4095)
      ];
      for (let i = 0; i < 8; ++i) HEAPU32[(status >> 2) + i] = Number(words[i]);
    } else if (what == 1) {
      fs.ftruncateSync(fd, 0);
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

// The descriptor files' calls on node's own descriptors.
class NodeFileCalls final : public FileCalls {
 public:
  int open(const std::string& name, OpenFor how) override {
    return answer(nodeOpen(name.data(), static_cast<int>(name.size()), static_cast<int>(how), code_));
  }
  int status(int fd, DescriptorStatus& status) override {
    unsigned words[8] = {};
    if (answer(nodeFileCall(fd, 0, words, code_)) != 0) return -1;
    status.identity = FileIdentity{joined(words[0], words[1]), joined(words[2], words[3])};
    status.size = joined(words[4], words[5]);
    status.ordinaryFile = words[6] != 0;
    status.writable = (words[7] & 0222) != 0;
    return 0;
  }
  long read(int fd, char* buffer, size_t size) override {
    const int part = static_cast<int>(std::min<size_t>(size, 1 << 30));
    return again([&] { return nodeTransfer(fd, buffer, part, 0, code_); });
  }
  long write(int fd, std::string_view bytes) override {
    const int part = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 30));
    return again([&] { return nodeTransfer(fd, const_cast<char*>(bytes.data()), part, 1, code_); });
  }
  // One write instead of writev: the line and its end joined, one call into
  // node a line.
  long writeLine(int fd, std::string_view text, std::string_view lineEnd) override {
    line_.assign(text);
    line_.append(lineEnd);
    return write(fd, line_);
  }
  int truncate(int fd) override { return answer(nodeFileCall(fd, 1, nullptr, code_)); }
  // Node has no lock of files: a second run writing the same catalog is not
  // kept out.
  int lock(int) override { return 0; }
  int close(int fd) override { return answer(nodeFileCall(fd, 2, nullptr, code_)); }

 private:
  static std::uint64_t joined(unsigned low, unsigned high) { return low | (std::uint64_t{high} << 32); }
  // A call's result, with errno set from node's code when it failed.
  int answer(int result) {
    if (result < 0) errno = errnoOfCode(code_);
    return result;
  }
  template <class Call>
  long again(Call call) {
    for (;;) {
      const int done = answer(call());
      if (done >= 0 || !tryAgain(errno)) return done;
    }
  }

  char code_[errorCodeSize] = {};
  std::string line_;  // the line and its end, written in one call
};

// The standard streams through Emscripten's descriptors (NODERAWFS), which
// node's caller owns.
class NodeStreamCalls final : public DescriptorCalls {
 public:
  explicit NodeStreamCalls(NodeFileCalls& files) : files_(files) {}
  // What the process's descriptor is, by node's own stat, as a catalog file's
  // is: Emscripten's stat of a standard stream tells of no file, and a
  // catalog redirected onto itself would go unnoticed. Node cannot stat
  // every pipe: a stream it cannot stat is taken for a pipe.
  int status(int fd, DescriptorStatus& status) override {
    if (files_.status(fd, status) != 0) status = DescriptorStatus{};
    return 0;
  }
  long read(int fd, char* buffer, size_t size) override {
    return again([&] { return ::read(fd, buffer, size); });
  }
  long write(int fd, std::string_view bytes) override {
    return again([&] { return ::write(fd, bytes.data(), bytes.size()); });
  }
  // One write instead of writev: Emscripten's writev makes one call into
  // node for each part.
  long writeLine(int fd, std::string_view text, std::string_view lineEnd) override {
    line_.assign(text);
    line_.append(lineEnd);
    return write(fd, line_);
  }

 private:
  template <class Call>
  static long again(Call call) {
    for (;;) {
      const long done = call();
      if (done >= 0 || !tryAgain(errno)) return done;
    }
  }

  NodeFileCalls& files_;
  std::string line_;
};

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

struct NodeSystem final : SystemParts {
  NodeSystem() {
    PartMakers make;
    make.files = [] {
      static NodeFileCalls files;
      static NodeStreamCalls streams(files);
      return makeDescriptorFileSystem(files, streams);
    };
    make.keyboard = [] { return std::make_unique<NodeKeyboard>(); };
    make.output = [] { return std::make_unique<NodeScreen>(STDOUT_FILENO); };
    make.errors = [] { return std::make_unique<NodeScreen>(STDERR_FILENO); };
    make.keyboardsOwnScreen = [] { return std::unique_ptr<Screen>(); };  // no terminal: never asked for
    make.clock = [](Screen*) { return std::make_unique<NodeClock>(); };
    wireSystem(*this, make);
  }
};

}  // namespace

std::unique_ptr<System> makeSystem() { return std::make_unique<NodeSystem>(); }

}  // namespace skymarks
