// SPDX-License-Identifier: MIT
#include "catalog/line_reader.h"

#include <cstring>

#include "failure.h"

namespace skymarks {

namespace {

// Room for the bytes kept in front of a read: a line up to the limit and its CR.
constexpr size_t keptRoom = static_cast<size_t>(maxCatalogLineLength) + 1;

// Reads the next bytes of the source after block[keepFrom, filled), which is
// first moved to the front of the block (keepFrom and position move with it).
// The block is all used when it is called: position is filled, or the bytes
// from keepFrom on are a line not yet ended, its CR at most. False when the
// source has no byte left.
bool readMore(LineReader& reader, size_t& keepFrom) {
  if (reader.exhausted) return false;
  if (keepFrom > 0) {
    const size_t kept = reader.filled - keepFrom;
    if (kept > 0) std::memmove(reader.block.get(), reader.block.get() + keepFrom, kept);
    reader.position -= keepFrom;
    reader.filled = kept;
    keepFrom = 0;
  }
  reader.markAt = reader.filled;
  char* const fresh = reader.block.get() + reader.filled;
  const size_t got = reader.source->readBytes(fresh, reader.blockSize);
  if (got == 0) {
    reader.exhausted = true;
    return false;
  }
  const void* mark = std::memchr(fresh, endOfFileMark, got);
  reader.markAt = mark ? static_cast<size_t>(static_cast<const char*>(mark) - reader.block.get()) : reader.filled + got;
  reader.filled += got;
  return true;
}

// Reads more when every byte read has been used. False when none is left.
bool haveBytes(LineReader& reader) {
  if (reader.position < reader.filled) return true;
  size_t keepFrom = reader.position;
  return readMore(reader, keepFrom);
}

}  // namespace

void startLineReader(LineReader& reader, ByteSource& source, size_t blockSize) {
  reader.source = &source;
  reader.blockSize = blockSize > 0 ? blockSize : 1;
  reader.block = std::make_unique<char[]>(reader.blockSize + keptRoom);
  reader.position = reader.filled = reader.markAt = 0;
  reader.exhausted = false;
}

bool readerAtEnd(LineReader& reader) {
  if (!haveBytes(reader)) return true;
  return static_cast<unsigned char>(reader.block[reader.position]) == endOfFileMark;
}

LineInBlock readLine(LineReader& reader) {
  if (!haveBytes(reader)) throw Failure(failure::readPastEnd);
  size_t start = reader.position;  // the line's first byte
  size_t scanned = start;          // the bytes before it hold no CR of the line
  for (;;) {
    char* const block = reader.block.get();
    const void* cr = std::memchr(block + scanned, '\r', reader.markAt - scanned);
    const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - block) : reader.markAt;
    const size_t length = end - start;
    if (length > static_cast<size_t>(maxCatalogLineLength)) throw Failure(failure::lineTooLong);
    if (cr) {
      reader.position = end + 1;
      // Whether an LF follows: the line is kept in the block while more is read.
      if (reader.position == reader.filled) readMore(reader, start);
      if (reader.position < reader.filled && reader.block[reader.position] == '\n') ++reader.position;
      return LineInBlock(reader.block.get() + start, length);
    }
    reader.position = end;
    if (end < reader.filled) break;  // at a Ctrl-Z: it stays unread
    if (!readMore(reader, start)) break;
    scanned = reader.position;
  }
  if (reader.position == start) throw Failure(failure::readPastEnd);
  return LineInBlock(reader.block.get() + start, reader.position - start);
}

bool takeLineInBlock(LineReader& reader, LineInBlock& line) {
  if (reader.position >= reader.markAt) return false;
  char* const start = reader.block.get() + reader.position;
  const size_t available = reader.markAt - reader.position;
  const void* cr = std::memchr(start, '\r', available);
  const size_t length = cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : available;
  if (length > static_cast<size_t>(maxCatalogLineLength)) throw Failure(failure::lineTooLong);
  if (cr) {
    const size_t next = reader.position + length + 1;
    if (next == reader.filled && !reader.exhausted) return false;  // an LF may come next
    reader.position = next;
    if (next < reader.filled && reader.block[next] == '\n') ++reader.position;
  } else {
    if (reader.markAt == reader.filled && !reader.exhausted) return false;  // the line goes on
    reader.position = reader.markAt;
  }
  line = LineInBlock(start, length);
  return true;
}

}  // namespace skymarks
