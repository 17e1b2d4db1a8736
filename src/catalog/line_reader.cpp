// SPDX-License-Identifier: MIT
#include "catalog/line_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "failure.h"

namespace skymarks {

namespace {

// Room for the bytes kept in front of a read: a line up to the limit and its CR.
constexpr size_t keptRoom = static_cast<size_t>(maxCatalogLineLength) + 1;

size_t indexOf(const LineReader& reader, const void* found) {
  return static_cast<size_t>(static_cast<const char*>(found) - reader.block.get());
}

// The first line end (CR, or with LF ends an LF too) in block[from, markAt),
// or markAt when there is none. With LF ends the next CR is looked for once
// and kept, as it seldom comes, so a line costs one search for its LF.
size_t lineEndFrom(LineReader& reader, size_t from) {
  char* const block = reader.block.get();
  if (!reader.lineFeedEnds) {
    const void* cr = std::memchr(block + from, '\r', reader.markAt - from);
    return cr ? indexOf(reader, cr) : reader.markAt;
  }
  if (reader.crAt < from || reader.crAt > reader.markAt) {
    const void* cr = std::memchr(block + from, '\r', reader.markAt - from);
    reader.crAt = cr ? indexOf(reader, cr) : reader.markAt;
  }
  const void* lf = std::memchr(block + from, '\n', reader.crAt - from);
  return lf ? indexOf(reader, lf) : reader.crAt;
}

// Reads the next bytes of the source after block[keepFrom, filled), which is
// first moved to the front of the block (keepFrom and position move with it).
// The block is all used when it is called: position is filled, or the bytes
// from keepFrom on are a line not yet ended, its CR at most. False when the
// source has no byte left. The reads made ahead come first: their bytes are
// in the block already, each after the one before, so nothing is moved.
bool readMore(LineReader& reader, size_t& keepFrom) {
  if (reader.exhausted) return false;
  lookAhead(reader);
  reader.crAt = SIZE_MAX;
  reader.markAt = reader.filled;
  size_t got = 0;
  if (reader.readsUsed < reader.readsAhead.size()) {
    got = reader.readsAhead[reader.readsUsed++];
    if (reader.readsUsed == reader.readsAhead.size()) {
      reader.readsAhead = std::vector<uint32_t>();
      reader.readsUsed = 0;
    }
  } else if (reader.failureAhead) {
    const std::exception_ptr failed = std::move(reader.failureAhead);
    reader.failureAhead = nullptr;
    std::rethrow_exception(failed);
  } else {
    if (keepFrom > 0) {
      const size_t kept = reader.filled - keepFrom;
      if (kept > 0) std::memmove(reader.block.get(), reader.block.get() + keepFrom, kept);
      reader.position -= keepFrom;
      reader.filled = reader.markAt = kept;
      keepFrom = 0;
    }
    got = reader.source->readBytes(reader.block.get() + reader.filled, reader.blockSize);
  }
  if (got == 0) {
    reader.exhausted = true;
    return false;
  }
  const void* mark = std::memchr(reader.block.get() + reader.filled, endOfFileMark, got);
  reader.markAt = mark ? indexOf(reader, mark) : reader.filled + got;
  reader.filled += got;
  return true;
}

// Keeps the size of a read made ahead. Without memory for one more, the read
// counts as part of the one before (the bytes are the same), and an end of
// the source is left to be read again.
void keepReadAhead(LineReader& reader, size_t got) {
  try {
    reader.readsAhead.push_back(static_cast<uint32_t>(got));
  } catch (const std::bad_alloc&) {
    reader.readsAhead.back() += static_cast<uint32_t>(got);
  }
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
  reader.block = std::make_unique<char[]>(std::max(lineEndWindow, reader.blockSize + keptRoom));
  reader.position = reader.filled = reader.markAt = 0;
  reader.exhausted = false;
  reader.crAt = SIZE_MAX;
  reader.lineFeedEnds = reader.byteOrderMark = reader.lookedAhead = false;
  reader.readsAhead = std::vector<uint32_t>();
  reader.readsUsed = 0;
  reader.failureAhead = nullptr;
}

void lookAhead(LineReader& reader) {
  if (reader.lookedAhead) return;
  reader.readsAhead.reserve(4);  // the first reads are kept whatever memory is left
  reader.lookedAhead = true;
  char* const block = reader.block.get();
  size_t read = 0;
  size_t end = 0;  // the bytes that decide: up to the first Ctrl-Z
  try {
    while (read < lineEndWindow) {
      const size_t got = reader.source->readBytes(block + read, std::min(reader.blockSize, lineEndWindow - read));
      keepReadAhead(reader, got);
      if (got == 0) break;
      const void* mark = std::memchr(block + read, endOfFileMark, got);
      read += got;
      end = mark ? indexOf(reader, mark) : read;
      if (mark) break;
    }
  } catch (...) {
    reader.failureAhead = std::current_exception();
  }
  reader.lineFeedEnds = std::memchr(block, '\n', end) != nullptr && std::memchr(block, '\r', end) == nullptr;
  reader.byteOrderMark = end >= byteOrderMark.size() && TextView(block, byteOrderMark.size()) == byteOrderMark;
  if (!reader.byteOrderMark) return;
  // The mark is taken as read: the first reads give the bytes after it.
  reader.position = reader.filled = reader.markAt = byteOrderMark.size();
  for (size_t skipped = byteOrderMark.size(); skipped > 0; ++reader.readsUsed) {
    uint32_t& got = reader.readsAhead[reader.readsUsed];
    if (got > skipped) {
      got -= static_cast<uint32_t>(skipped);
      break;
    }
    skipped -= got;
  }
}

bool readerAtEnd(LineReader& reader) {
  if (!haveBytes(reader)) return true;
  return static_cast<unsigned char>(reader.block[reader.position]) == endOfFileMark;
}

LineInBlock readLine(LineReader& reader) {
  if (!haveBytes(reader)) throw Failure(failure::readPastEnd);
  size_t start = reader.position;  // the line's first byte
  size_t scanned = start;          // the bytes before it hold no end of the line
  for (;;) {
    const size_t end = lineEndFrom(reader, scanned);
    const size_t length = end - start;
    if (length > static_cast<size_t>(maxCatalogLineLength)) throw Failure(failure::lineTooLong);
    if (end < reader.markAt) {
      reader.position = end + 1;
      if (reader.block[end] == '\r') {
        // Whether an LF follows: the line is kept in the block while more is read.
        if (reader.position == reader.filled) readMore(reader, start);
        if (reader.position < reader.filled && reader.block[reader.position] == '\n') ++reader.position;
      }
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
  const size_t end = lineEndFrom(reader, reader.position);
  const size_t length = end - reader.position;
  if (length > static_cast<size_t>(maxCatalogLineLength)) throw Failure(failure::lineTooLong);
  char* const start = reader.block.get() + reader.position;
  if (end < reader.markAt) {
    const size_t next = end + 1;
    if (reader.block[end] == '\r') {
      if (next == reader.filled && !reader.exhausted) return false;  // an LF may come next
      reader.position = next;
      if (next < reader.filled && reader.block[next] == '\n') ++reader.position;
    } else {
      reader.position = next;
    }
  } else {
    if (reader.markAt == reader.filled && !reader.exhausted) return false;  // the line goes on
    reader.position = reader.markAt;
  }
  line = LineInBlock(start, length);
  return true;
}

}  // namespace skymarks
