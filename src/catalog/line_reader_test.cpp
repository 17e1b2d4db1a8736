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
std::pair<std::vector<std::string>, int> readAll(const std::string& content, size_t blockSize, size_t chunk,
                                                 LineReader* kept = nullptr) {
  MemorySource source(content, chunk);
  LineReader local;
  LineReader& reader = kept ? *kept : local;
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
      "a\r\nb\x1a"
      "c\r\n",
      "\x1a"
      "a\r\n",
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
    for (const std::string& content : {"a\r\n" + atLimit + "\r\nb", "a\r\n" + atLimit + "x\r\nb",
                                       atLimit + "\x1a"
                                                 "xx"}) {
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
      const auto endedByMark = readAll(atLimit +
                                           "\x1a"
                                           "xx",
                                       blockSize, chunk);
      EXPECT_EQ(endedByMark.first, (std::vector<std::string>{atLimit})) << blockSize << " " << chunk;
      EXPECT_EQ(endedByMark.second, 0) << blockSize << " " << chunk;
    }
  }
}

// How the first 65,536 bytes (up to a Ctrl-Z) choose the line ends, and the
// byte-order mark, whatever the blocks and the reads: every LF ends a line
// when they hold an LF and no CR (and then CR and CR LF still end lines too);
// any CR there keeps a lone LF an ordinary byte for the whole file. Only the
// first three bytes can be a mark, and the mark is in no line.
TEST(LineReader, TheFirstBytesChooseTheLineEndsAndTheMark) {
  const std::string bom = "\xEF\xBB\xBF";
  // Lines of 100 bytes ended by LF, `count` bytes in all (the last line shorter).
  const auto lfLines = [](size_t count) {
    std::string text;
    while (text.size() + 100 <= count) text += std::string(99, 'p') + "\n";
    if (text.size() < count) text += std::string(count - text.size() - 1, 'q') + "\n";
    return text;
  };
  const std::string window = lfLines(65536);
  const auto linesOf = [](const std::string& text) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < text.size();) {
      const size_t lf = text.find('\n', i);
      lines.push_back(text.substr(i, lf - i));
      i = lf + 1;
    }
    return lines;
  };
  const auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::string atLimit(32750, 'x');
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
    int failure;
    bool lineFeedEnds;
    bool byteOrderMark;
  } cases[] = {
      {"LF alone", "a\nb\n\nc", {"a", "b", "", "c"}, 0, true, false},
      {"a CR anywhere in the first bytes: LF is a byte", "a\nb\nc\rd\ne", {"a\nb\nc", "d\ne"}, 0, false, false},
      {"CR LF LF", "a\r\n\nb\r\n", {"a", "\nb"}, 0, false, false},
      {"a stray LF in the first line of a CR LF file", "a\nb\r\nc\r\n", {"a\nb", "c"}, 0, false, false},
      {"neither: one line", "abc", {"abc"}, 0, false, false},
      {"a CR after a Ctrl-Z does not count", "a\nb\x1a\r\n", {"a", "b"}, 0, true, false},
      {"an LF after a Ctrl-Z does not count", "a\x1a\nb\n", {"a"}, 0, false, false},
      {"a CR as byte 65,536", window.substr(0, 65535) + "\rx\ny", {}, failure::lineTooLong, false, false},
      {"a CR just after the window: CR, CR LF, LF and LF CR LF end lines", window + "a\rb\r\nc\nd\n\r\ne\r",
       plus(linesOf(window), {"a", "b", "c", "d", "", "e"}), 0, true, false},
      {"lines at the limit, ended by LF", atLimit + "\n" + atLimit + "\n", {atLimit, atLimit}, 0, true, false},
      {"a line past the limit, ended by LF", "a\n" + atLimit + "x\nb", {"a"}, failure::lineTooLong, true, false},
      {"an LF-only file far longer than a line", lfLines(300000), linesOf(lfLines(300000)), 0, true, false},
      {"a mark", bom + "a\r\nb", {"a", "b"}, 0, false, true},
      {"a mark alone", bom, {}, 0, false, true},
      {"a mark and a Ctrl-Z", bom + "\x1aZ", {}, 0, false, true},
      {"a mark, then LF lines", bom + "a\nb\n", {"a", "b"}, 0, true, true},
      {"a mark, then an empty line", bom + "\r\na", {"", "a"}, 0, false, true},
      {"a second mark is bytes of the line", bom + bom + "a", {bom + "a"}, 0, false, true},
      {"a mark after the first byte is bytes of the line", "a" + bom + "\r\n", {"a" + bom}, 0, false, false},
      {"two bytes of a mark", "\xEF\xBB", {"\xEF\xBB"}, 0, false, false},
      {"two bytes of a mark and a Ctrl-Z", "\xEF\xBB\x1a\xBF", {"\xEF\xBB"}, 0, false, false},
      {"the mark is not in the line's length", bom + atLimit + "\r\n", {atLimit}, 0, false, true},
  };
  for (const Case& c : cases) {
    for (const size_t blockSize : {1u, 2u, 3u, 4u, 7u, 301u, 32751u, 65535u, 65536u, 65537u}) {
      for (const size_t chunk : {blockSize, size_t{1}, size_t{2}, size_t{5}, size_t{100000}}) {
        if (c.content.size() > 70000 && blockSize < 300 && chunk < 300) continue;  // the same reads, only slower
        LineReader reader;
        const auto read = readAll(c.content, blockSize, chunk, &reader);
        EXPECT_EQ(read.first, c.lines) << c.what << " " << blockSize << " " << chunk;
        EXPECT_EQ(read.second, c.failure) << c.what << " " << blockSize << " " << chunk;
        EXPECT_EQ(reader.lineFeedEnds, c.lineFeedEnds) << c.what << " " << blockSize << " " << chunk;
        EXPECT_EQ(reader.byteOrderMark, c.byteOrderMark) << c.what << " " << blockSize << " " << chunk;
        EXPECT_EQ(readInBatches(c.content, blockSize, chunk), read) << c.what << " " << blockSize << " " << chunk;
      }
    }
  }
}

// Content in memory whose reads fail from byte `failsAt` on; the reads before
// stop there.
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::string content, size_t failsAt) : content_(std::move(content)), failsAt_(failsAt) {}
  size_t readBytes(char* buffer, size_t size) override {
    if (position_ >= failsAt_) throw Failure(failure::fileIo);
    const size_t take = std::min({size, failsAt_ - position_, content_.size() - position_});
    std::memcpy(buffer, content_.data() + position_, take);
    position_ += take;
    return take;
  }

 private:
  std::string content_;
  size_t failsAt_;
  size_t position_ = 0;
};

// The first bytes are read ahead of the lines, but a read that fails among
// them fails where the lines come to it: every line before it is read first.
TEST(LineReader, AReadThatFailsAheadFailsAfterTheLinesBeforeIt) {
  for (const bool lineFeed : {false, true}) {
    const std::string content = lineFeed ? "ab\ncd\nef\n" : "ab\r\ncd\r\nef\r\n";
    FailingSource source(content, lineFeed ? 6 : 8);
    LineReader reader;
    startLineReader(reader, source, 4);
    lookAhead(reader);
    EXPECT_EQ(reader.lineFeedEnds, lineFeed);
    std::vector<std::string> lines;
    int failed = 0;
    try {
      while (!readerAtEnd(reader)) {
        const LineInBlock line = readLine(reader);
        lines.emplace_back(line.data(), line.size());
      }
    } catch (const Failure& f) {
      failed = f.number;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cd"})) << lineFeed;
    EXPECT_EQ(failed, failure::fileIo) << lineFeed;
  }
}

}  // namespace
}  // namespace skymarks
