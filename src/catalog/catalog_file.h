// The two catalog files of a run: the source catalog (the typed name + ".VNX",
// read only) and the output catalog "NEW.VNX", and the line rules of both.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>

#include "text/text.h"

namespace skymarks {

/// One line of a catalog without its terminator: 0 to 32,750 bytes.
using CatalogLine = Text;

constexpr int maxCatalogLineLength = maxTextLength;
constexpr int outputLineLength = 100;
constexpr int maxFileNameLength = 255;
constexpr unsigned char endOfFileMark = 26;  // Ctrl-Z
constexpr const char* outputCatalogName = "NEW.VNX";

/// The catalog read. Lines are assembled from blocks of the file.
struct SourceCatalog {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  std::unique_ptr<char[]> block;
  size_t blockSize = 0;
  size_t position = 0;  // next unread byte of the block
  size_t filled = 0;    // bytes of the block that hold file content
  size_t markAt = 0;    // first Ctrl-Z in block[position, filled), or filled
  bool exhausted = false;  // the file has no byte after the block
};

/// The catalog written: "NEW.VNX" in the current directory. No buffer of its own.
struct OutputCatalog {
  int fd = -1;
};

/// The name handed to the file system: letters a-z made A-Z, cut to 255.
Text catalogFileName(TextView name);

/// Opens typedName + ".VNX" for reading; never creates it. Only an ordinary
/// file can be a catalog.
void openSourceCatalog(SourceCatalog& source, TextView typedName, size_t blockSize = 65536);

/// Opens "NEW.VNX" for writing (created only when missing) and empties it.
/// Fails, leaving it unchanged, when it is the same file as `source`.
void openOutputCatalog(OutputCatalog& output, const SourceCatalog& source);

/// True when no byte is left in the source or the next byte is Ctrl-Z.
bool sourceAtEnd(SourceCatalog& source);

/// Reads the next line of the source into `line` (its old content replaced).
void readCatalogLine(SourceCatalog& source, CatalogLine& line);

/// Writes the first 100 characters of `line` and CR LF, in one system call.
void writeCatalogLine(OutputCatalog& output, TextView line);

/// Closes the file; does nothing when it is not open.
void closeCatalog(SourceCatalog& source);
void closeCatalog(OutputCatalog& output);

}  // namespace skymarks
