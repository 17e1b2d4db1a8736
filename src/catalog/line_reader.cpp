#include "catalog/line_reader.h"

#include <cstring>

#include "failure.h"

namespace skymarks {

namespace {

// Reads the next bytes into the block, all of it being used. False when the
// source has no byte left.
bool refillBlock(LineReader& reader) {
  if (reader.exhausted) return false;
  const size_t got = reader.source->readBytes(reader.block.get(), reader.blockSize);
  reader.position = 0;
  reader.filled = got;
  if (got == 0) {
    reader.exhausted = true;
    return false;
  }
  const void* mark = std::memchr(reader.block.get(), endOfFileMark, reader.filled);
  reader.markAt = mark ? static_cast<size_t>(static_cast<const char*>(mark) - reader.block.get()) : reader.filled;
  return true;
}

// Fills the block with the next bytes when all of it is used. False when the
// source has no byte left.
inline bool fillBlock(LineReader& reader) { return reader.position < reader.filled || refillBlock(reader); }

}  // namespace

void startLineReader(LineReader& reader, ByteSource& source, size_t blockSize) {
  reader.source = &source;
  reader.blockSize = blockSize > 0 ? blockSize : 1;
  reader.block = std::make_unique<char[]>(reader.blockSize);
  reader.position = reader.filled = reader.markAt = 0;
  reader.exhausted = false;
}

bool readerAtEnd(LineReader& reader) {
  if (!fillBlock(reader)) return true;
  return static_cast<unsigned char>(reader.block[reader.position]) == endOfFileMark;
}

void readLine(LineReader& reader, CatalogLine& line) {
  line.clear();
  for (;;) {
    if (!fillBlock(reader)) break;
    const char* start = reader.block.get() + reader.position;
    const size_t available = reader.markAt - reader.position;
    const void* cr = std::memchr(start, '\r', available);
    const size_t take = cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : available;
    if (line.size() + take > static_cast<size_t>(maxCatalogLineLength)) throw Failure(failure::lineTooLong);
    if (line.empty()) {
      line.assign(start, take);  // the usual line, whole in the block: one copy
    } else {
      line.append(start, take);
    }
    reader.position += take;
    if (cr) {
      ++reader.position;  // the carriage return
      if (fillBlock(reader) && reader.block[reader.position] == '\n') ++reader.position;
      return;
    }
    if (reader.position < reader.filled) break;  // at a Ctrl-Z: it stays unread
  }
  if (line.empty()) throw Failure(failure::readPastEnd);
}

}  // namespace skymarks
