// The line rules of a catalog over any byte source: a CR ends a line and an LF
// right after it belongs to it, a lone LF is an ordinary byte, Ctrl-Z ends the
// file, and a line holds at most 32,750 bytes.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/file_system.h"
#include "text/text.h"

namespace skymarks {

/// One line of a catalog without its terminator: 0 to 32,750 bytes.
using CatalogLine = Text;

constexpr int maxCatalogLineLength = maxTextLength;
constexpr unsigned char endOfFileMark = 26;  // Ctrl-Z

/// Lines assembled from the blocks of a byte source.
struct LineReader {
  ByteSource* source = nullptr;
  std::unique_ptr<char[]> block;
  size_t blockSize = 0;
  size_t position = 0;     // next unread byte of the block
  size_t filled = 0;       // bytes of the block that hold content
  size_t markAt = 0;       // first Ctrl-Z in block[position, filled), or filled
  bool exhausted = false;  // the source has no byte after the block
};

/// A reader of `source` in blocks of `blockSize` bytes (at least 1).
void startLineReader(LineReader& reader, ByteSource& source, size_t blockSize);

/// True when no byte is left or the next byte is Ctrl-Z; consumes nothing.
bool readerAtEnd(LineReader& reader);

/// Reads the next line into `line` (its old content replaced). Raises the
/// line-too-long failure past 32,750 bytes, read-past-end at the end.
void readLine(LineReader& reader, CatalogLine& line);

}  // namespace skymarks
