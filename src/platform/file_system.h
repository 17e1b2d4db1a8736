// SPDX-License-Identifier: MIT
// The files a run needs from the system: a catalog opened for reading, NEW.VNX
// opened or created for writing, and what tells two open files apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace skymarks {

/// Where a reader's bytes come from, a block at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `size` bytes into `buffer`; 0 only at the end. Raises a Failure.
  virtual size_t readBytes(char* buffer, size_t size) = 0;
};

/// What tells open files apart: two files with the same identity are one file,
/// whatever names, links or letter cases led to them.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// A file open for reading only.
class InputFile : public ByteSource {
 public:
  virtual FileIdentity identity() const = 0;
  /// Closes the file; raises a Failure when the system reports one. Closing
  /// twice does nothing; destroying an open file closes it quietly.
  virtual void close() = 0;
};

/// A file open for writing only, with no buffer of its own.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual FileIdentity identity() const = 0;
  /// Sets the length to 0 (nothing to do when it is already empty).
  virtual void makeEmpty() = 0;
  /// Writes `text` followed by `lineEnd` in one call to the system; raises
  /// the disk-full failure when it takes fewer bytes.
  virtual void writeLine(std::string_view text, std::string_view lineEnd) = 0;
  /// Writes all of `bytes`, a block of many lines, in as few calls as the
  /// system takes them in; raises the disk-full failure when it takes no more.
  virtual void writeBlock(std::string_view bytes) { writeLine(bytes, {}); }
  virtual void close() = 0;
};

/// The file system. Names are handed over as they are: the catalog rules
/// have already upper-cased and checked them.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens an existing ordinary file for reading; never creates one.
  virtual std::unique_ptr<InputFile> openForReading(const std::string& name) = 0;
  /// Opens an existing ordinary file for writing without changing it, or
  /// creates it when it does not exist. The file is this run's alone until it
  /// is closed: a file another run holds is refused (access failure).
  virtual std::unique_ptr<OutputFile> openForWriting(const std::string& name) = 0;
  /// The characters that separate the folders of a path on this system.
  virtual std::string_view folderSeparators() const = 0;
  /// The process's standard input as a catalog to read, and its standard
  /// output as one to write (not emptied, not locked, left open at close).
  /// Where the system has none, the not-found failure.
  virtual std::unique_ptr<InputFile> openStandardInput();
  virtual std::unique_ptr<OutputFile> openStandardOutput();
};

}  // namespace skymarks
