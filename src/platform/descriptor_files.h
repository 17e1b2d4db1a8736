// SPDX-License-Identifier: MIT
// Catalog files on the systems whose files are numbered descriptors: POSIX,
// and node in the web build. One file system over the few calls each system
// gives (posix_files.cpp, node_system.cpp); where the systems differ, the
// call says so:
// - the lock: one writer at a time, through flock on POSIX; node has none;
// - one write instead of writev: a line and its end go to the system in one
//   call, writev on POSIX; under node the two are joined and written at once,
//   one call into node (Emscripten's writev would make one for each part);
// - no stat before the open: each system opens with O_NONBLOCK (node through
//   its own open, which takes it), so a FIFO is never waited on, and what
//   was opened is looked at after.
// The standard streams are catalogs too, through calls of their own under
// node (Emscripten's descriptors, where node cannot stat every pipe).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace skymarks {

/// What a descriptor's file is, as far as the catalogs care.
struct DescriptorStatus {
  FileIdentity identity;
  bool ordinaryFile = false;  // not a FIFO, a device, a folder or a socket
  bool writable = false;      // its mode lets someone (owner, group or others) write it
  std::uint64_t size = 0;
};

/// The calls on an open descriptor that reading and writing take. Each
/// answers as its POSIX namesake does: what it did (a count, or 0), or -1
/// with errno set; EINTR is tried again by the caller.
class DescriptorCalls {
 public:
  virtual ~DescriptorCalls() = default;
  virtual int status(int fd, DescriptorStatus& status) = 0;
  virtual long read(int fd, char* buffer, size_t size) = 0;
  virtual long write(int fd, std::string_view bytes) = 0;
  /// Writes `text` and then `lineEnd` in one call to the system.
  virtual long writeLine(int fd, std::string_view text, std::string_view lineEnd) = 0;
  /// True once a signal has asked the program to end: a call it cut short
  /// is then not tried again, so that a pipe that waits is left.
  virtual bool endRequested() { return false; }
};

/// How a catalog is opened: for reading, for writing a file that exists
/// without changing it, or for writing a new one (0666, failing when it
/// exists).
enum class OpenFor { reading, writingExisting, writingNew };

/// The calls that a catalog opened by its name takes besides.
class FileCalls : public DescriptorCalls {
 public:
  /// A descriptor for `name` (the bytes as they are), opened without waiting
  /// on a FIFO or a device and never becoming the controlling terminal.
  virtual int open(const std::string& name, OpenFor how) = 0;
  /// Sets the length to 0.
  virtual int truncate(int fd) = 0;
  /// Takes the file for this run alone; -1 with EWOULDBLOCK when another
  /// holds it.
  virtual int lock(int fd) = 0;
  virtual int close(int fd) = 0;
};

/// The file system of catalogs opened through `files`, and of the standard
/// streams through `streams`; both outlive it.
std::unique_ptr<FileSystem> makeDescriptorFileSystem(FileCalls& files, DescriptorCalls& streams);

}  // namespace skymarks
