// SPDX-License-Identifier: MIT
#include "catalog/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "failure.h"

namespace skymarks {
namespace {

// Content in memory, at most `chunk` bytes a read.
class MemorySource final : public ByteSource {
 public:
  MemorySource(std::string content, size_t chunk) : content_(std::move(content)), chunk_(chunk) {}
  size_t readBytes(char* buffer, size_t size) override {
    const size_t take = std::min({size, chunk_, content_.size() - position_});
    std::memcpy(buffer, content_.data() + position_, take);
    position_ += take;
    return take;
  }

 private:
  std::string content_;
  size_t chunk_;
  size_t position_ = 0;
};

// The lines read before the end or a failure, and the failure's number.
std::pair<std::vector<std::string>, int> readAll(const std::string& content, size_t blockSize, size_t chunk) {
  MemorySource source(content, chunk);
  LineReader reader;
  startLineReader(reader, source, blockSize);
  std::vector<std::string> lines;
  try {
    while (!readerAtEnd(reader)) {
      const LineInBlock line = readLine(reader);
      lines.emplace_back(line.data(), line.size());
    }
  } catch (const Failure& f) {
    return {lines, f.number};
  }
  return {lines, 0};
}

// The lines read as the conversion run reads them: in batches of the lines
// the block holds whole (takeLineInBlock), each batch started with readLine,
// and each line checked only once its batch is over, when the bytes the
// reader handed out must still be there.
std::pair<std::vector<std::string>, int> readInBatches(const std::string& content, size_t blockSize, size_t chunk) {
  MemorySource source(content, chunk);
  LineReader reader;
  startLineReader(reader, source, blockSize);
  std::vector<std::string> lines;
  std::vector<LineInBlock> batch;
  std::vector<std::string> asTaken;
  const auto endBatch = [&] {
    for (size_t i = 0; i < batch.size(); ++i) {
      EXPECT_EQ(std::string(batch[i].data(), batch[i].size()), asTaken[i]) << "line " << lines.size() + 1;
      lines.push_back(asTaken[i]);
    }
    batch.clear();
    asTaken.clear();
  };
  const auto hold = [&](LineInBlock line) {
    batch.push_back(line);
    asTaken.emplace_back(line.data(), line.size());
  };
  try {
    for (;;) {
      LineInBlock line;
      if (takeLineInBlock(reader, line)) {
        hold(line);
        continue;
      }
      endBatch();
      if (readerAtEnd(reader)) break;
      hold(readLine(reader));
    }
  } catch (const Failure& f) {
    endBatch();
    return {lines, f.number};
  }
  return {lines, 0};
}

// Whatever the blocks and the reads, taking the lines the block holds gives
// the lines readLine gives, and the lines taken stay as they were read until
// the reader reads again: a CR LF split between two reads, a CR at the end of
// the file, a Ctrl-Z in a line, lines longer than a block.
TEST(LineReader, LinesTakenFromTheBlockAreTheLinesRead) {
  const std::string long1(300, 'y');
  const std::string contents[] = {
      "",
      "a",
      "a\r",
      "a\r\n",
      "a\rb\r\nc\n\r\r\nd",
      "ab\r\ncd\r\nef\r\ngh\r\n",
      "a\r\nb\x1a" "c\r\n",
      "\x1a" "a\r\n",
      "a\r\n\r\n\r\rb",
      long1 + "\r\n" + long1 + "\r" + long1 + "\n" + long1,
  };
  for (const std::string& content : contents) {
    for (const size_t blockSize : {1u, 2u, 3u, 4u, 5u, 7u, 64u, 301u, 302u, 303u, 65536u}) {
      for (const size_t chunk : {blockSize, size_t{1}, size_t{2}, size_t{5}, size_t{100000}}) {
        EXPECT_EQ(readInBatches(content, blockSize, chunk), readAll(content, 65536, 100000))
            << "'" << content.substr(0, 20) << "' " << blockSize << " " << chunk;
      }
    }
  }
  const std::string atLimit(32750, 'x');
  for (const size_t blockSize : {1u, 7u, 32750u, 32751u, 32752u, 65536u}) {
    for (const std::string& content : {"a\r\n" + atLimit + "\r\nb", "a\r\n" + atLimit + "x\r\nb", atLimit + "\x1a" "xx"}) {
      EXPECT_EQ(readInBatches(content, blockSize, blockSize), readAll(content, 65536, 100000)) << blockSize;
    }
  }
}

// Lines at the 32,750 limit, read in small blocks and short reads whose edges
// fall on, just before and just after the limit and the CR LF after it.
TEST(LineReader, TheLengthLimitWhateverTheBlocks) {
  const std::string atLimit(32750, 'x');
  for (const size_t blockSize : {1u, 2u, 3u, 7u, 63u, 64u, 255u, 256u, 32749u, 32750u, 32751u, 32752u, 65536u}) {
    for (const size_t chunk : {blockSize, size_t{1}, size_t{5}, size_t{100000}}) {
      const auto fits = readAll("a\r\n" + atLimit + "\r\nb", blockSize, chunk);
      EXPECT_EQ(fits.second, 0) << blockSize << " " << chunk;
      EXPECT_EQ(fits.first, (std::vector<std::string>{"a", atLimit, "b"})) << blockSize << " " << chunk;
      const auto over = readAll("a\r\n" + atLimit + "x\r\nb", blockSize, chunk);
      EXPECT_EQ(over.second, failure::lineTooLong) << blockSize << " " << chunk;
      EXPECT_EQ(over.first, (std::vector<std::string>{"a"})) << blockSize << " " << chunk;
      const auto endedByMark = readAll(atLimit + "\x1a" "xx", blockSize, chunk);
      EXPECT_EQ(endedByMark.first, (std::vector<std::string>{atLimit})) << blockSize << " " << chunk;
      EXPECT_EQ(endedByMark.second, 0) << blockSize << " " << chunk;
    }
  }
}

}  // namespace
}  // namespace skymarks
