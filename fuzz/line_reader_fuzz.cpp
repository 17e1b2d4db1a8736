// SPDX-License-Identifier: MIT
// The source catalog reader on arbitrary file contents: whatever block size
// the file is read in, and however few bytes each read of the file gives, the
// lines (and the line at which reading fails) are those the line rules give,
// and so are the line ends and the byte-order mark the reader chose.
//
// Every input is read three ways, each reading compared line by line with the
// rules as it goes: in one-byte blocks; in the block size and with the short
// reads the input chooses, asking the end test again here and there; and in
// the program's 65,536-byte blocks. It is also read as the conversion loop
// reads, in batches of the lines the block holds, each line compared once its
// batch is over: in the chosen block size and reads, and in 65,536-byte blocks. When a run of letters near the
// 32,750-character limit stands in front, a fourth reading gives one byte a
// read around the limit. When 65,536 bytes of lines less a few stand in front
// (ended by LF or by CR LF, a byte-order mark first or not), the input's first
// bytes are the last that choose the line ends, and the rest is read by lines
// chosen before it; the readings then give one byte a read around byte 65,536.
//
// A block costs the reader about the same whatever its size, so the run of
// letters read in blocks of a few bytes would cost up to a hundred times the
// rest of the input. It is never read in blocks below 256 bytes: the
// one-byte-block reading reads the input's own bytes without it, and a chosen
// block size below 256 becomes reads of that size from a multiple of it a
// little before the limit on, so that around the limit the reads end where
// blocks of that size would. The lines in front are read so too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/line_reader.h"
#include "failure.h"

namespace {

using skymarks::Failure;
using skymarks::Text;
using skymarks::TextView;

// What the line rules give for a whole content: the lines (views of the
// content) before the end or before the failure, the failure's number (0
// when the end is reached), and how the lines end.
struct RuleLines {
  std::vector<TextView> lines;
  int failure = 0;
  bool lineFeedEnds = false;
  bool byteOrderMark = false;
};

// The line rules themselves, on the whole content at once, a byte at a time.
RuleLines readByRules(TextView bytes) {
  RuleLines rules;
  const size_t end = std::min(bytes.size(), bytes.find(static_cast<char>(skymarks::endOfFileMark)));
  // The bytes before the end, up to 65,536 of them, choose the line ends.
  bool cr = false;
  bool lf = false;
  for (size_t i = 0; i < end && i < 65536; ++i) {
    cr = cr || bytes[i] == '\r';
    lf = lf || bytes[i] == '\n';
  }
  rules.lineFeedEnds = lf && !cr;
  rules.byteOrderMark = end >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF';
  size_t i = rules.byteOrderMark ? 3 : 0;
  while (i < end) {
    size_t stop = i;
    while (stop < end && bytes[stop] != '\r' && !(rules.lineFeedEnds && bytes[stop] == '\n')) ++stop;
    if (stop - i > static_cast<size_t>(skymarks::maxCatalogLineLength)) {
      rules.failure = skymarks::failure::lineTooLong;
      return rules;
    }
    rules.lines.push_back(bytes.substr(i, stop - i));
    i = stop;
    if (i < end) {  // a line feed alone, or a carriage return and a line feed right after it
      const bool carriageReturn = bytes[i] == '\r';
      ++i;
      if (carriageReturn && i < end && bytes[i] == '\n') ++i;
    }
  }
  return rules;
}

// How one reading goes: the reader's block size, the most bytes one read of
// the file gives, the bytes [shortFrom, shortTo) given at most `shortRead`
// bytes a read, and the extra end tests (bit n % 32 asks again before line
// n), which must change nothing.
struct Reading {
  size_t blockSize = 1;
  size_t chunk = SIZE_MAX;
  uint32_t extraEndTests = 0;
  size_t shortFrom = 0;
  size_t shortTo = 0;
  size_t shortRead = 1;
};

[[noreturn]] void fail(const char* what, const Reading& reading, size_t line) {
  std::fprintf(stderr, "line_reader_fuzz: %s (line %zu; block size %zu", what, line + 1, reading.blockSize);
  if (reading.chunk != SIZE_MAX) std::fprintf(stderr, ", reads of at most %zu bytes", reading.chunk);
  if (reading.shortFrom < reading.shortTo) {
    std::fprintf(stderr, ", reads of at most %zu bytes in bytes %zu to %zu", reading.shortRead, reading.shortFrom + 1,
                 reading.shortTo);
  }
  std::fprintf(stderr, ")\n");
  std::abort();
}

// The content in memory, handed out as `reading` says. It runs for every byte
// of a one-byte-block reading, so it is left out of the coverage feedback,
// which is about the reader.
class MemorySource final : public skymarks::ByteSource {
 public:
  MemorySource(TextView content, const Reading& reading) : content_(content), reading_(reading) {}

  __attribute__((no_sanitize("coverage"))) size_t readBytes(char* buffer, size_t size) override {
    size_t take = content_.size() - position_;
    if (size < take) take = size;
    if (reading_.chunk < take) take = reading_.chunk;
    if (position_ < reading_.shortFrom) {
      if (reading_.shortFrom - position_ < take) take = reading_.shortFrom - position_;
    } else if (position_ < reading_.shortTo && reading_.shortRead < take) {
      take = reading_.shortRead;
    }
    if (take == 1) {
      *buffer = content_[position_];
    } else {
      std::memcpy(buffer, content_.data() + position_, take);
    }
    position_ += take;
    return take;
  }

 private:
  TextView content_;
  const Reading& reading_;
  size_t position_ = 0;
};

// The line ends and the mark the reader chose are the rules' choice.
void checkChoice(const skymarks::LineReader& source, const RuleLines& rules, const Reading& reading, size_t line) {
  if (source.lineFeedEnds != rules.lineFeedEnds) fail("the line ends chosen differ from the rules", reading, line);
  if (source.byteOrderMark != rules.byteOrderMark) fail("the byte-order mark differs from the rules", reading, line);
}

// Reads the whole content as the conversion run does, the end test before
// every line, and compares every line as it comes, and the ending, with the
// rules.
void checkReading(TextView content, const RuleLines& rules, const Reading& reading) {
  MemorySource file(content, reading);
  skymarks::LineReader source;
  skymarks::startLineReader(source, file, reading.blockSize);
  size_t n = 0;
  int failure = 0;
  try {
    for (;; ++n) {
      if (skymarks::readerAtEnd(source)) break;
      if ((reading.extraEndTests >> (n % 32)) & 1u) {
        if (skymarks::readerAtEnd(source)) fail("end test changed its answer", reading, n);
      }
      const skymarks::LineInBlock line = skymarks::readLine(source);
      if (n >= rules.lines.size()) fail("more lines than the rules give", reading, n);
      if (TextView(line.data(), line.size()) != rules.lines[n]) fail("the line differs from the rules", reading, n);
    }
    if (!skymarks::readerAtEnd(source)) fail("end test changed its answer at the end", reading, n);
    // Reading past the end fails.
    try {
      skymarks::readLine(source);
      fail("a line read past the end", reading, n);
    } catch (const Failure& f) {
      if (f.number != skymarks::failure::readPastEnd) fail("wrong failure past the end", reading, n);
    }
  } catch (const Failure& f) {
    failure = f.number;
  }
  if (n != rules.lines.size()) fail("fewer lines than the rules give", reading, n);
  if (failure != rules.failure) fail("the reading ends other than the rules say", reading, n);
  checkChoice(source, rules, reading, n);
}

// Reads the whole content as the conversion loop does: in batches of the
// lines the block holds whole, each batch begun with the end test and
// readLine, and compares each line with the rules only once its batch is
// over, when the bytes handed out must still be as they were read.
void checkBatchReading(TextView content, const RuleLines& rules, const Reading& reading) {
  MemorySource file(content, reading);
  skymarks::LineReader source;
  skymarks::startLineReader(source, file, reading.blockSize);
  std::vector<skymarks::LineInBlock> batch;
  size_t n = 0;  // lines compared
  int failure = 0;
  const auto endBatch = [&] {
    for (const skymarks::LineInBlock& line : batch) {
      if (n >= rules.lines.size()) fail("more lines than the rules give, in batches", reading, n);
      if (TextView(line.data(), line.size()) != rules.lines[n])
        fail("a line of a batch differs from the rules", reading, n);
      ++n;
    }
    batch.clear();
  };
  try {
    for (;;) {
      skymarks::LineInBlock line;
      if (skymarks::takeLineInBlock(source, line)) {
        batch.push_back(line);
        continue;
      }
      endBatch();
      if (skymarks::readerAtEnd(source)) break;
      batch.push_back(skymarks::readLine(source));
    }
  } catch (const Failure& f) {
    failure = f.number;
  }
  endBatch();
  if (n != rules.lines.size()) fail("fewer lines than the rules give, in batches", reading, n);
  if (failure != rules.failure) fail("the reading in batches ends other than the rules say", reading, n);
  checkChoice(source, rules, reading, n);
}

// The smallest block the run of letters, or the lines in front, are read in.
constexpr size_t minLetterBlock = 256;

// The bytes in front of the input that a padding byte chooses: 0xfc to 0xff,
// a run of 32,748 to 32,751 letters; 0xf0 to 0xfb, lines of 100 bytes up to
// 24, 16 or 8 bytes before byte 65,536 (bits 0x0c), ended by CR LF (bit 0x02)
// or by LF alone, a byte-order mark first (bit 0x01) or not; any other value,
// nothing.
Text frontFor(uint8_t padding) {
  if (padding >= 0xfc) return Text(static_cast<size_t>(skymarks::maxCatalogLineLength) - 2 + (padding - 0xfc), 'x');
  if (padding < 0xf0) return Text();
  const unsigned choice = padding - 0xf0u;
  const size_t length = 65536 - 24 + 8 * (choice >> 2);
  const TextView lineEnd = (choice & 2) ? TextView("\r\n") : TextView("\n");
  Text front = (choice & 1) ? Text("\xEF\xBB\xBF") : Text();
  while (front.size() + 100 <= length) front.append(100 - lineEnd.size(), 'p').append(lineEnd);
  if (front.size() + lineEnd.size() <= length) front.append(length - front.size() - lineEnd.size(), 'q');
  front.append(lineEnd.substr(0, length - front.size()));
  return front;
}

// The content of the current input: the bytes in front, then the input's
// bytes. Kept from one input to the next, the bytes in front and all.
Text file;
int filePadding = -1;  // the padding byte that chose the bytes in front of `file`
size_t fileFront = 0;

}  // namespace

// Input: two bytes of block size, one byte of padding choice, four bytes of
// extra end tests, then the file content. A padding byte of 0xf0 to 0xff puts
// bytes in front (frontFor), so that short inputs reach the line length limit
// or the end of the bytes that choose the line ends too; any other value
// chooses how many bytes a read of the source may give (1 to 63, or as many
// as asked when its bits 0x3c are clear).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  size_t blockSize = 1 + ((static_cast<size_t>(data[0]) << 8 | data[1]) % 1024);
  if (data[0] & 0x80) blockSize = 1 + ((static_cast<size_t>(data[0] & 0x7f) << 8 | data[1]) * 7) % 70000;
  const uint8_t padding = data[2];
  uint32_t extraEndTests;
  std::memcpy(&extraEndTests, data + 3, 4);
  const TextView given(reinterpret_cast<const char*>(data + 7), size - 7);

  const int front = padding >= 0xf0 ? padding : 0;
  if (front == filePadding) {
    file.resize(fileFront);
  } else {
    file = frontFor(padding);
    filePadding = front;
    fileFront = file.size();
  }
  file.append(given);
  const RuleLines rules = readByRules(file);

  if (fileFront == 0) {
    const size_t chunk = (padding & 0x3c) == 0 ? SIZE_MAX : 1 + (padding >> 2) % 97;
    checkReading(file, rules, {1, SIZE_MAX, 0});
    checkReading(file, rules, {blockSize, chunk, extraEndTests});
    checkReading(file, rules, {65536, SIZE_MAX, 0});
    checkBatchReading(file, rules, {blockSize, chunk, 0});
    checkBatchReading(file, rules, {65536, SIZE_MAX, 0});
    return 0;
  }
  checkReading(given, readByRules(given), {1, SIZE_MAX, 0});
  // Where the input's bytes begin: the line limit, or near byte 65,536.
  const size_t edge = fileFront;
  if (blockSize >= minLetterBlock) {
    checkReading(file, rules, {blockSize, SIZE_MAX, extraEndTests});
  } else {
    const size_t from = (edge - 16) / blockSize * blockSize;
    checkReading(file, rules, {65536, SIZE_MAX, extraEndTests, from, edge + 16, blockSize});
  }
  checkReading(file, rules, {65536, SIZE_MAX, 0});
  // From a few bytes before the edge to a few past it (where the first line
  // has ended or failed, or the line ends have been chosen), one byte a read.
  checkReading(file, rules, {65536, SIZE_MAX, 0, edge - 8, edge + 8, 1});
  checkBatchReading(file, rules, {65536, SIZE_MAX, 0, edge - 8, edge + 8, 1});
  return 0;
}
