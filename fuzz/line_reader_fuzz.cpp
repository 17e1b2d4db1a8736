// SPDX-License-Identifier: MIT
// The source catalog reader on arbitrary file contents: whatever block size
// the file is read in, and however few bytes each read of the file gives, the
// lines (and the line at which reading fails) are those the line rules give.
//
// Every input is read three ways, each reading compared line by line with the
// rules as it goes: in one-byte blocks; in the block size and with the short
// reads the input chooses, asking the end test again here and there; and in
// the program's 65,536-byte blocks. It is also read as the conversion loop
// reads, in batches of the lines the block holds, each line compared once its
// batch is over: in the chosen block size and reads, and in 65,536-byte blocks. When a run of letters near the
// 32,750-character limit stands in front, a fourth reading gives one byte a
// read around the limit.
//
// A block costs the reader about the same whatever its size, so the run of
// letters read in blocks of a few bytes would cost up to a hundred times the
// rest of the input. It is never read in blocks below 256 bytes: the
// one-byte-block reading reads the input's own bytes without it, and a chosen
// block size below 256 becomes reads of that size from a multiple of it a
// little before the limit on, so that around the limit the reads end where
// blocks of that size would.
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
// content) before the end or before the failure, and the failure's number
// (0 when the end is reached).
struct RuleLines {
  std::vector<TextView> lines;
  int failure = 0;
};

// The line rules themselves, on the whole content at once.
RuleLines readByRules(TextView bytes) {
  RuleLines rules;
  const size_t end = std::min(bytes.size(), bytes.find(static_cast<char>(skymarks::endOfFileMark)));
  size_t i = 0;
  while (i < end) {
    const size_t cr = std::min(end, bytes.find('\r', i));
    if (cr - i > static_cast<size_t>(skymarks::maxCatalogLineLength)) {
      rules.failure = skymarks::failure::lineTooLong;
      return rules;
    }
    rules.lines.push_back(bytes.substr(i, cr - i));
    i = cr;
    if (i < end) {  // the carriage return, and a line feed right after it
      ++i;
      if (i < end && bytes[i] == '\n') ++i;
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
      if (TextView(line.data(), line.size()) != rules.lines[n]) fail("a line of a batch differs from the rules", reading, n);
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
}

// The smallest block the run of letters is read in.
constexpr size_t minLetterBlock = 256;

// The content of the current input: `letters` letters, then the input's
// bytes. Kept from one input to the next, letters and all.
Text file;
size_t fileLetters = 0;

}  // namespace

// Input: two bytes of block size, one byte of padding choice, four bytes of
// extra end tests, then the file content. A padding byte of 0xfc to 0xff puts
// a run of letters near the 32,750-character limit in front, so that short
// inputs reach the line length limit too; any other value chooses how many
// bytes a read of the source may give (1 to 63, or as many as asked when its
// bits 0x3c are clear).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  size_t blockSize = 1 + ((static_cast<size_t>(data[0]) << 8 | data[1]) % 1024);
  if (data[0] & 0x80) blockSize = 1 + ((static_cast<size_t>(data[0] & 0x7f) << 8 | data[1]) * 7) % 70000;
  const uint8_t padding = data[2];
  uint32_t extraEndTests;
  std::memcpy(&extraEndTests, data + 3, 4);
  const TextView given(reinterpret_cast<const char*>(data + 7), size - 7);

  // 0xfc to 0xff: a run of 32,748 to 32,751 letters.
  const size_t letters =
      padding >= 0xfc ? static_cast<size_t>(skymarks::maxCatalogLineLength) - 2 + (padding - 0xfc) : 0;
  if (letters == fileLetters) {
    file.resize(letters);
  } else {
    file.assign(letters, 'x');
    fileLetters = letters;
  }
  file.append(given);
  const RuleLines rules = readByRules(file);

  if (letters == 0) {
    const size_t chunk = (padding & 0x3c) == 0 ? SIZE_MAX : 1 + (padding >> 2) % 97;
    checkReading(file, rules, {1, SIZE_MAX, 0});
    checkReading(file, rules, {blockSize, chunk, extraEndTests});
    checkReading(file, rules, {65536, SIZE_MAX, 0});
    checkBatchReading(file, rules, {blockSize, chunk, 0});
    checkBatchReading(file, rules, {65536, SIZE_MAX, 0});
    return 0;
  }
  checkReading(given, readByRules(given), {1, SIZE_MAX, 0});
  if (blockSize >= minLetterBlock) {
    checkReading(file, rules, {blockSize, SIZE_MAX, extraEndTests});
  } else {
    const size_t from = (letters - 16) / blockSize * blockSize;
    checkReading(file, rules, {65536, SIZE_MAX, extraEndTests, from, letters + 16, blockSize});
  }
  checkReading(file, rules, {65536, SIZE_MAX, 0});
  // From a few letters before the limit to a few bytes past it (where the
  // first line has ended or failed), one byte a read.
  checkReading(file, rules, {65536, SIZE_MAX, 0, letters - 8, letters + 8, 1});
  checkBatchReading(file, rules, {65536, SIZE_MAX, 0, letters - 8, letters + 8, 1});
  return 0;
}
