// SPDX-License-Identifier: MIT
// The page's files over the worker's JavaScript (web/page_library.js).
#include <algorithm>
#include <string>

#include "failure.h"
#include "platform/page_files.h"

extern "C" {
// web/page_library.js: the worker's side.
int skymarks_open_source();                       // 0, or -1 when the file cannot be read
int skymarks_read_block(char* buffer, int size);  // bytes read, 0 at the end, -1 on failure
void skymarks_write_bytes(const char* bytes, int size);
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

class PageFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string&) override {
    if (skymarks_open_source() != 0) throw Failure(failure::fileAccess);
    return std::make_unique<PageInputFile>();
  }
  std::unique_ptr<OutputFile> openForWriting(const std::string&) override { return std::make_unique<PageOutputFile>(); }
  std::string_view folderSeparators() const override { return "/"; }
};

}  // namespace

std::unique_ptr<FileSystem> makePageFileSystem() { return std::make_unique<PageFileSystem>(); }

}  // namespace skymarks
