// The source catalog reader on arbitrary file contents: whatever block size
// the file is read in, the lines (and the line at which reading fails) are
// those of a reading one byte at a time, and both follow the line rules.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/catalog_file.h"
#include "text/failure.h"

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

std::string directory;  // a temporary directory of this process
std::string typedName;  // directory + "/f": the file is directory + "/F.VNX"

// Reads the file as the conversion run does: the end test before every line.
// `extraEndTests` asks the end test again here and there, which must change
// nothing.
Reading readAll(size_t blockSize, uint32_t extraEndTests) {
  Reading reading;
  skymarks::SourceCatalog source;
  skymarks::openSourceCatalog(source, typedName, blockSize);
  try {
    CatalogLine line = "left over";
    for (uint32_t n = 0;; ++n) {
      if (skymarks::sourceAtEnd(source)) break;
      if ((extraEndTests >> (n % 32)) & 1u) {
        if (skymarks::sourceAtEnd(source)) fail("end test changed its answer", blockSize);
      }
      skymarks::readCatalogLine(source, line);
      reading.lines.push_back(line);
    }
    if (!skymarks::sourceAtEnd(source)) fail("end test changed its answer at the end", blockSize);
    // Reading past the end fails.
    try {
      skymarks::readCatalogLine(source, line);
      fail("a line read past the end", blockSize);
    } catch (const Failure& f) {
      if (f.number != skymarks::failure::readPastEnd) fail("wrong failure past the end", blockSize);
    }
  } catch (const Failure& f) {
    reading.failure = f.number;
  }
  skymarks::closeCatalog(source);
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

void writeFile(TextView bytes) {
  const std::string path = directory + "/F.VNX";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot create the temp file", 0);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) fail("cannot write the temp file", 0);
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/line_reader_fuzz.XXXXXX";
  if (!::mkdtemp(pattern.data())) fail("cannot make a temp directory", 0);
  directory = pattern;
  typedName = directory + "/f";
  std::atexit([] {
    ::unlink((directory + "/F.VNX").c_str());
    ::rmdir(directory.c_str());
  });
  return 0;
}

// Input: two bytes of block size, one byte of padding choice, four bytes of
// extra end tests, then the file content. The padding choice can put a run of
// letters near the 32,750-character limit in front, so that short inputs
// reach the line length limit too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  size_t blockSize = 1 + ((static_cast<size_t>(data[0]) << 8 | data[1]) % 1024);
  if (data[0] & 0x80) blockSize = 1 + ((static_cast<size_t>(data[0] & 0x7f) << 8 | data[1]) * 7) % 70000;
  const uint8_t padding = data[2];
  uint32_t extraEndTests;
  std::memcpy(&extraEndTests, data + 3, 4);

  Text content;
  // 0xfc to 0xff: a run of 32,748 to 32,751 letters.
  if (padding >= 0xfc) content.assign(static_cast<size_t>(skymarks::maxCatalogLineLength) - 2 + (padding - 0xfc), 'x');
  content.append(reinterpret_cast<const char*>(data + 7), size - 7);
  writeFile(content);

  const Reading expected = readByRules(content);
  const Reading byteByByte = readAll(1, 0);
  if (!(byteByByte == expected)) fail("a one-byte-block reading breaks the line rules", 1);
  const Reading inBlocks = readAll(blockSize, extraEndTests);
  if (!(inBlocks == byteByByte)) fail("lines differ from a one-byte-block reading", blockSize);
  if (!(readAll(65536, 0) == byteByByte)) fail("lines differ from a one-byte-block reading", 65536);
  return 0;
}
