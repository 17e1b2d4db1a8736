// SPDX-License-Identifier: MIT
#include "catalog/catalog_file.h"

#include <exception>

#include "catalog/file_name.h"
#include "failure.h"

namespace skymarks {

namespace {

// Writes the source's byte-order mark, once the source has been read and if
// it has one; from then on nothing more is written for it.
void writeMarkOnce(OutputCatalog& output) {
  // Until the source's first bytes have been looked at, whether it has a mark is unknown.
  // Returning with markFrom still set lets the next line or the close ask again.
  if (!output.markFrom->lookedAhead) return;
  const bool mark = output.markFrom->byteOrderMark;
  // Cleared before the write, so a mark whose write throws is not tried a second time by
  // closeCatalog.
  output.markFrom = nullptr;
  if (!mark) return;
  if (output.gatherBytes == 0) {
    output.file->writeLine(byteOrderMark, {});
  } else {
    output.gathered.append(byteOrderMark);
  }
}

}  // namespace

// Tries the candidate names in order. "cats/M31", for example, gives CATS/M31.VNX, then
// cats/M31.VNX. The loop has no bound of its own: it ends at the first open that succeeds, or by
// rethrowing when a failure is not fileNotFound or the last name is missing too.
void openSourceCatalog(FileSystem& files, SourceCatalog& source, TextView typedName, size_t blockSize) {
  const std::vector<Text> names = sourceFileNames(typedName, files.folderSeparators());
  for (size_t i = 0;; ++i) {
    try {
      source.file = files.openForReading(names[i]);
      break;
    } catch (const Failure& f) {
      if (f.number != failure::fileNotFound || i + 1 == names.size()) throw;
    }
  }
  startLineReader(source.reader, *source.file, blockSize);
}

namespace {

// A path used as given names a file only when it is not empty and holds no
// NUL (the system would take it up to the NUL, another file).
void checkGivenPath(TextView path) {
  if (path.empty()) throw Failure(failure::fileNotFound);
  if (path.find('\0') != TextView::npos) throw Failure(failure::badFileName);
}

}  // namespace

void openSourceCatalogAt(FileSystem& files, SourceCatalog& source, TextView path, size_t blockSize) {
  checkGivenPath(path);
  source.file = files.openForReading(Text(path));
  startLineReader(source.reader, *source.file, blockSize);
}

void openStandardSourceCatalog(FileSystem& files, SourceCatalog& source, size_t blockSize) {
  source.file = files.openStandardInput();
  startLineReader(source.reader, *source.file, blockSize);
}

void openOutputCatalog(FileSystem& files, OutputCatalog& output, const SourceCatalog& source, TextView name) {
  checkGivenPath(name);
  std::unique_ptr<OutputFile> file = files.openForWriting(Text(name));
  // Emptying it now would destroy the catalog being read.
  if (source.file && file->identity() == source.file->identity()) throw Failure(failure::fileAccess);
  file->makeEmpty();
  // Handed over only after every step that can fail, so a refused open leaves output.file as it
  // was.
  output.file = std::move(file);
  // This points into `source`, which must stay at its address until the mark has gone out or the
  // output is closed.
  output.markFrom = &source.reader;
}

void openStandardOutputCatalog(FileSystem& files, OutputCatalog& output, const SourceCatalog& source) {
  std::unique_ptr<OutputFile> file = files.openStandardOutput();
  if (source.file && file->identity() == source.file->identity()) throw Failure(failure::fileAccess);
  output.file = std::move(file);
  output.markFrom = &source.reader;
}

void gatherLines(OutputCatalog& output, size_t blockBytes) {
  output.gatherBytes = blockBytes;
  // A block is flushed once it reaches blockBytes, so at most blockBytes - 1 bytes wait when a
  // line of up to 100 characters and CR LF is added. The reserved room covers that without growing
  // the string.
  output.gathered.reserve(blockBytes + static_cast<size_t>(outputLineLength) + 2);
}

void flushCatalog(OutputCatalog& output) {
  if (!output.file) throw Failure(failure::fileNotOpen);
  if (output.gathered.empty()) return;
  try {
    output.file->writeBlock(output.gathered);
  } catch (...) {
    output.gathered.clear();
    throw;
  }
  output.gathered.clear();
}

bool linesEndInLineFeed(const SourceCatalog& source) { return source.reader.lineFeedEnds; }

bool beginsWithByteOrderMark(const SourceCatalog& source) { return source.reader.byteOrderMark; }

// Meaningful only before closeCatalog, which does not carry the reader's position and fill over.
bool endsAtMark(const SourceCatalog& source) { return source.reader.position < source.reader.filled; }

bool sourceAtEnd(SourceCatalog& source) {
  if (!source.file) throw Failure(failure::fileNotOpen);
  return readerAtEnd(source.reader);
}

LineInBlock readCatalogLine(SourceCatalog& source) {
  if (!source.file) throw Failure(failure::fileNotOpen);
  return readLine(source.reader);
}

bool takeCatalogLineInBlock(SourceCatalog& source, LineInBlock& line) {
  if (!source.file) throw Failure(failure::fileNotOpen);
  return takeLineInBlock(source.reader, line);
}

// `lines` needs room for at least one line, or the batch comes back empty with atEnd false. The
// end is reported only by a batch without lines: three lines held give count 3 first, and the next
// call finds the end.
LineBatch readLineBatch(SourceCatalog& source, std::span<LineInBlock> lines) {
  LineBatch batch;
  try {
    for (; batch.count < lines.size(); ++batch.count) {
      if (takeCatalogLineInBlock(source, lines[batch.count])) continue;
      if (batch.count > 0) break;  // the lines held go first, before the file is read again
      batch.atEnd = sourceAtEnd(source);
      if (batch.atEnd) break;
      // The file is read only while the batch is empty, as a read would invalidate views already
      // handed out. The loop then goes on with further whole lines this read brought in.
      lines[batch.count] = readCatalogLine(source);
    }
  } catch (...) {
    batch.failure = std::current_exception();
  }
  return batch;
}

void writeCatalogLine(OutputCatalog& output, TextView line) {
  if (!output.file) throw Failure(failure::fileNotOpen);
  if (output.markFrom) writeMarkOnce(output);
  static constexpr char lineEnd[2] = {'\r', '\n'};
  const TextView written = line.substr(0, static_cast<size_t>(outputLineLength));
  if (output.gatherBytes == 0) {
    output.file->writeLine(written, TextView(lineEnd, 2));
    return;
  }
  output.gathered.append(written);
  output.gathered.append(lineEnd, 2);
  // With gatherBytes 4, "ab" and its CR LF fill the block and go out at once.
  if (output.gathered.size() >= output.gatherBytes) flushCatalog(output);
}

void closeCatalog(SourceCatalog& source) {
  if (!source.file) return;
  const std::unique_ptr<InputFile> file = std::move(source.file);
  LineReader closed;
  // These three flags outlive the close because an output still waiting to write the mark reads
  // them through markFrom.
  closed.lookedAhead = source.reader.lookedAhead;
  closed.lineFeedEnds = source.reader.lineFeedEnds;
  closed.byteOrderMark = source.reader.byteOrderMark;
  source.reader = std::move(closed);
  file->close();
}

void closeCatalog(OutputCatalog& output) {
  if (!output.file) return;
  // The source's byte-order mark, when no line has brought it, and the
  // lines gathered go out before the file is closed; a failure there still
  // closes it.
  std::exception_ptr failed;
  try {
    if (output.markFrom) writeMarkOnce(output);
    flushCatalog(output);
  } catch (...) {
    failed = std::current_exception();
  }
  output.markFrom = nullptr;
  output.gathered.clear();
  // Moved out first, so output.file is null even if close() throws, and a second close does
  // nothing. A failure of close() is raised in place of the one saved above.
  const std::unique_ptr<OutputFile> file = std::move(output.file);
  file->close();
  if (failed) std::rethrow_exception(failed);
}

// Separate try blocks, so a source that fails to close does not keep the output from being flushed
// and closed.
void closeCatalogsQuietly(SourceCatalog& source, OutputCatalog& output) {
  try {
    closeCatalog(source);
  } catch (...) {
  }
  try {
    closeCatalog(output);
  } catch (...) {
  }
}

}  // namespace skymarks
