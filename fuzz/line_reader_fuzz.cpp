// The source catalog reader on arbitrary file contents: whatever block size
// the file is read in, the lines (and the line at which reading fails) are
// those of a reading one byte at a time, and both follow the line rules.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/line_reader.h"
#include "failure.h"

namespace {

using skymarks::CatalogLine;
using skymarks::Failure;
using skymarks::Text;
using skymarks::TextView;

[[noreturn]] void fail(const char* what, size_t blockSize) {
  std::fprintf(stderr, "line_reader_fuzz: %s (block size %zu)\n", what, blockSize);
  std::abort();
}

// What a whole run of the reader yields: the lines read before the end or
// before the failure, and the failure's number (0 when it reached the end).
struct Reading {
  std::vector<Text> lines;
  int failure = 0;
  bool operator==(const Reading&) const = default;
};

// The file's content in memory, handed out at most `chunk` bytes a read, as a
// source that gives less than asked for would.
class MemorySource final : public skymarks::ByteSource {
 public:
  MemorySource(TextView content, size_t chunk) : content_(content), chunk_(chunk) {}
  size_t readBytes(char* buffer, size_t size) override {
    const size_t take = std::min({size, chunk_, content_.size() - position_});
    std::memcpy(buffer, content_.data() + position_, take);
    position_ += take;
    return take;
  }

 private:
  TextView content_;
  size_t chunk_;
  size_t position_ = 0;
};

TextView content;  // the file of the current input

// Reads the file as the conversion run does: the end test before every line.
// `extraEndTests` asks the end test again here and there, which must change
// nothing.
Reading readAll(size_t blockSize, uint32_t extraEndTests, size_t chunk = SIZE_MAX) {
  Reading reading;
  MemorySource file(content, chunk);
  skymarks::LineReader source;
  skymarks::startLineReader(source, file, blockSize);
  try {
    CatalogLine line = "left over";
    for (uint32_t n = 0;; ++n) {
      if (skymarks::readerAtEnd(source)) break;
      if ((extraEndTests >> (n % 32)) & 1u) {
        if (skymarks::readerAtEnd(source)) fail("end test changed its answer", blockSize);
      }
      skymarks::readLine(source, line);
      reading.lines.push_back(line);
    }
    if (!skymarks::readerAtEnd(source)) fail("end test changed its answer at the end", blockSize);
    // Reading past the end fails.
    try {
      skymarks::readLine(source, line);
      fail("a line read past the end", blockSize);
    } catch (const Failure& f) {
      if (f.number != skymarks::failure::readPastEnd) fail("wrong failure past the end", blockSize);
    }
  } catch (const Failure& f) {
    reading.failure = f.number;
  }
  return reading;
}

// The line rules themselves, on the whole content at once.
Reading readByRules(TextView bytes) {
  Reading reading;
  size_t i = 0;
  const size_t end = std::min(bytes.size(), bytes.find(static_cast<char>(skymarks::endOfFileMark)));
  while (i < end) {
    Text line;
    while (i < end && bytes[i] != '\r') line.push_back(bytes[i++]);
    if (line.size() > static_cast<size_t>(skymarks::maxCatalogLineLength)) {
      reading.failure = skymarks::failure::lineTooLong;
      return reading;
    }
    if (i < end) {  // the carriage return, and a line feed right after it
      ++i;
      if (i < end && bytes[i] == '\n') ++i;
    }
    reading.lines.push_back(line);
  }
  return reading;
}

}  // namespace

// Input: two bytes of block size, one byte of padding choice, four bytes of
// extra end tests, then the file content. The high bits of the padding byte
// also choose how many bytes a read of the source may give. The padding choice can put a run of
// letters near the 32,750-character limit in front, so that short inputs
// reach the line length limit too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  size_t blockSize = 1 + ((static_cast<size_t>(data[0]) << 8 | data[1]) % 1024);
  if (data[0] & 0x80) blockSize = 1 + ((static_cast<size_t>(data[0] & 0x7f) << 8 | data[1]) * 7) % 70000;
  const uint8_t padding = data[2];
  uint32_t extraEndTests;
  std::memcpy(&extraEndTests, data + 3, 4);

  Text file;
  // 0xfc to 0xff: a run of 32,748 to 32,751 letters.
  if (padding >= 0xfc) file.assign(static_cast<size_t>(skymarks::maxCatalogLineLength) - 2 + (padding - 0xfc), 'x');
  file.append(reinterpret_cast<const char*>(data + 7), size - 7);
  content = file;
  const size_t chunk = (padding & 0x3c) == 0 ? SIZE_MAX : 1 + (padding >> 2) % 97;

  const Reading expected = readByRules(content);
  const Reading byteByByte = readAll(1, 0);
  if (!(byteByByte == expected)) fail("a one-byte-block reading breaks the line rules", 1);
  const Reading inBlocks = readAll(blockSize, extraEndTests, chunk);
  if (!(inBlocks == byteByByte)) fail("lines differ from a one-byte-block reading", blockSize);
  if (!(readAll(65536, 0) == byteByByte)) fail("lines differ from a one-byte-block reading", 65536);
  return 0;
}
