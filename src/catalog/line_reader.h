// SPDX-License-Identifier: MIT
// The line rules of a catalog over any byte source: a CR ends a line and an LF
// right after it belongs to it, a lone LF is an ordinary byte, Ctrl-Z ends the
// file, and a line holds at most 32,750 bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/file_system.h"
#include "text/text.h"

namespace skymarks {

/// One line of a catalog without its terminator: 0 to 32,750 bytes.
using CatalogLine = Text;

/// A line as the reader hands it out: its bytes where they were read, in the
/// reader's block, which the caller may change in place. It stays valid until
/// the reader next reads from its source (readerAtEnd and readLine may;
/// takeLineInBlock never does).
using LineInBlock = std::span<char>;

constexpr int maxCatalogLineLength = maxTextLength;
constexpr unsigned char endOfFileMark = 26;  // Ctrl-Z

/// Lines assembled from the blocks of a byte source. The source is read
/// `blockSize` bytes at a time into a block that also has room for the
/// longest line and its CR: the start of a line the last read left unfinished
/// is moved to the front before the next read, so that every line handed out
/// lies whole in the block.
struct LineReader {
  ByteSource* source = nullptr;
  std::unique_ptr<char[]> block;
  size_t blockSize = 0;    // bytes asked of the source a read
  size_t position = 0;     // next unread byte of the block
  size_t filled = 0;       // bytes of the block that hold content
  size_t markAt = 0;       // first Ctrl-Z in block[position, filled), or filled
  bool exhausted = false;  // the source has no byte after the block
};

/// A reader of `source` in blocks of `blockSize` bytes (at least 1).
void startLineReader(LineReader& reader, ByteSource& source, size_t blockSize);

/// True when no byte is left or the next byte is Ctrl-Z; consumes nothing.
bool readerAtEnd(LineReader& reader);

/// Reads the next line. Raises the line-too-long failure past 32,750 bytes,
/// read-past-end at the end.
LineInBlock readLine(LineReader& reader);

/// Reads the next line when the bytes already read hold it whole, its end
/// included (an LF after its CR too), and returns true; returns false,
/// consuming nothing, when it needs bytes from the source or none is left.
/// Never reads from the source, so the lines handed out before stay valid.
/// Raises the line-too-long failure where readLine would.
bool takeLineInBlock(LineReader& reader, LineInBlock& line);

}  // namespace skymarks
