// SPDX-License-Identifier: MIT
// The line rules of a catalog over any byte source. A CR ends a line and an LF
// right after it belongs to it; Ctrl-Z ends the file; a line holds at most
// 32,750 bytes. The first 65,536 bytes of the source (up to a Ctrl-Z) decide
// two things before any line is read: when they hold an LF and no CR, every LF
// ends a line too (else a lone LF is an ordinary byte), and when the source
// begins with a UTF-8 byte-order mark (EF BB BF), those three bytes belong to
// no line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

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

/// The bytes at the start of a source that decide its line ends.
constexpr size_t lineEndWindow = 65536;

/// The UTF-8 byte-order mark.
constexpr TextView byteOrderMark = "\xEF\xBB\xBF";

/// Lines assembled from the blocks of a byte source. The source is read
/// `blockSize` bytes at a time into a block that also has room for the
/// longest line and its CR: the start of a line the last read left unfinished
/// is moved to the front before the next read, so that every line handed out
/// lies whole in the block.
///
/// The first 65,536 bytes are read ahead of the lines (lookAhead), with reads
/// of at most `blockSize` bytes; the lines are then assembled from them read
/// by read, as if each read came only when the lines needed it, so the line
/// rules work on the same pieces whenever the source was read.
struct LineReader {
  ByteSource* source = nullptr;
  std::unique_ptr<char[]> block;
  size_t blockSize = 0;        // bytes asked of the source a read
  size_t position = 0;         // next unread byte of the block
  size_t filled = 0;           // bytes of the block that hold content
  size_t markAt = 0;           // first Ctrl-Z in block[position, filled), or filled
  bool exhausted = false;      // the source has no byte after the block
  size_t crAt = SIZE_MAX;      // with LF ends: the first CR from where lines were last looked for on, or markAt
  bool lineFeedEnds = false;   // every LF ends a line (the source's first bytes hold an LF and no CR)
  bool byteOrderMark = false;  // the source began with EF BB BF, which no line holds
  bool lookedAhead = false;
  std::vector<uint32_t> readsAhead;  // the sizes of the reads ahead, each read's bytes after the one before
  size_t readsUsed = 0;              // reads ahead whose bytes the lines have come to
  std::exception_ptr failureAhead;   // what ended the reads ahead, raised after their bytes
};

/// A reader of `source` in blocks of `blockSize` bytes (at least 1). Reads nothing.
void startLineReader(LineReader& reader, ByteSource& source, size_t blockSize);

/// Reads the source's first 65,536 bytes, or up to its first Ctrl-Z or its
/// end, and decides by them how its lines end and whether a byte-order mark
/// comes first. What the source raises is not raised here but where the
/// lines come to it, after the lines before it. Does nothing the second time;
/// the reader's first read from the source calls it.
void lookAhead(LineReader& reader);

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
