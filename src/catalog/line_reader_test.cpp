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
