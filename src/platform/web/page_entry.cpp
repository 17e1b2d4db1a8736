// SPDX-License-Identifier: MIT
// The core's entry for the web page, run in the page's worker: the chosen
// file read in blocks through the worker's JavaScript (web/page_library.js),
// NEW.VNX handed back to it in parts, the outcome reported to it. There is no
// terminal and no tone.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "constellation/boundary_table.h"
#include "driver/page_conversion.h"
#include "failure.h"

extern "C" {
// web/page_library.js: the worker's side.
int skymarks_open_source();                      // 0, or -1 when the file cannot be read
int skymarks_read_block(char* buffer, int size);  // bytes read, 0 at the end, -1 on failure
void skymarks_write_bytes(const char* bytes, int size);
void skymarks_outcome(int completed, const char* message, int messageSize, const char* transcript,
                      int transcriptSize);
void skymarks_count(const char* abbreviation, const char* name, double lines);
}

namespace skymarks {

namespace {

class PageInputFile final : public InputFile {
 public:
  size_t readBytes(char* buffer, size_t size) override {
    if (!open_) throw Failure(failure::fileIo);
    const int got = skymarks_read_block(buffer, static_cast<int>(std::min<size_t>(size, 1 << 30)));
    if (got < 0) throw Failure(failure::fileIo);
    return static_cast<size_t>(got);
  }
  FileIdentity identity() const override { return FileIdentity{1, 1}; }
  void close() override { open_ = false; }

 private:
  bool open_ = true;
};

// NEW.VNX as parts of about a mebibyte, each handed to the worker whole.
class PageOutputFile final : public OutputFile {
 public:
  static constexpr size_t partSize = 1 << 20;
  PageOutputFile() { part_.reserve(partSize + 256); }
  FileIdentity identity() const override { return FileIdentity{1, 2}; }
  void makeEmpty() override {}
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    if (!open_) throw Failure(failure::fileIo);
    part_.append(text);
    part_.append(lineEnd);
    if (part_.size() >= partSize) handOver();
  }
  void close() override {
    if (!open_) return;
    open_ = false;
    handOver();
  }

 private:
  void handOver() {
    if (part_.empty()) return;
    skymarks_write_bytes(part_.data(), static_cast<int>(part_.size()));
    part_.clear();
  }
  std::string part_;
  bool open_ = true;
};

// The chosen file, whatever the name; NEW.VNX, a file of the page's own.
class PageFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string&) override {
    if (skymarks_open_source() != 0) throw Failure(failure::fileAccess);
    return std::make_unique<PageInputFile>();
  }
  std::unique_ptr<OutputFile> openForWriting(const std::string&) override {
    return std::make_unique<PageOutputFile>();
  }
  std::string_view folderSeparators() const override { return "/"; }
};

Text bytesOf(const char* data, int size) { return size > 0 ? Text(data, static_cast<size_t>(size)) : Text(); }

}  // namespace

}  // namespace skymarks

// One conversion of the chosen file, with the page's choices as bytes (the
// file's name in UTF-8, the text in one byte a character).
extern "C" EMSCRIPTEN_KEEPALIVE void skymarks_convert_page(const char* fileName, int fileNameSize,
                                                          const char* field, int fieldSize, const char* write,
                                                          int writeSize, const char* overwrite, int overwriteSize,
                                                          const char* prefix, int prefixSize, const char* equinox,
                                                          int equinoxSize) {
  using namespace skymarks;
  PageOutcome outcome;
  try {
    const PageOptions options{bytesOf(field, fieldSize), bytesOf(write, writeSize),
                              bytesOf(overwrite, overwriteSize), bytesOf(prefix, prefixSize),
                              bytesOf(equinox, equinoxSize)};
    PageFileSystem files;
    outcome = convertForPage(bytesOf(fileName, fileNameSize), options, files);
  } catch (...) {
    outcome.completed = false;
    outcome.message = "Error " + std::to_string(failure::unexpected);
  }
  for (const ConstellationCount& count : outcome.counts)
    skymarks_count(count.abbreviation.c_str(), count.name.c_str(), static_cast<double>(count.lines));
  // No dialog runs, so there is no transcript to hand over.
  skymarks_outcome(outcome.completed ? 1 : 0, outcome.message.data(), static_cast<int>(outcome.message.size()), "", 0);
}

// The built-in boundary table's 358 rows of 44 characters, one after the
// other, for the page's sky chart: the boundaries it draws are the rows the
// lookup searches.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skymarks_boundary_rows() {
  static const std::string rows = [] {
    skymarks::BoundaryTable table;
    skymarks::loadBoundaryTable(table);
    std::string all;
    for (int index = 1; index <= skymarks::boundaryRowCount; ++index) all += skymarks::boundaryRow(table, index);
    return all;
  }();
  return rows.data();
}
