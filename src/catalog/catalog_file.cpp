// SPDX-License-Identifier: MIT
#include "catalog/catalog_file.h"

#include "catalog/file_name.h"
#include "failure.h"

namespace skymarks {

void openSourceCatalog(FileSystem& files, SourceCatalog& source, TextView typedName, size_t blockSize) {
  const std::vector<Text> names = sourceFileNames(typedName, files.folderSeparators());
  // Needs no end condition: sourceFileNames gives at least one name, and a failure on the last is
  // rethrown. For "cats/M31", CATS/M31.VNX is tried first, then cats/M31.VNX.
  for (size_t i = 0;; ++i) {
    try {
      source.file = files.openForReading(names[i]);
      break;
    } catch (const Failure& f) {
      if (f.number != failure::fileNotFound || i + 1 == names.size()) throw;
    }
  }
  // The reader keeps a plain pointer to the file, so the file must outlive its use.
  startLineReader(source.reader, *source.file, blockSize);
}

void openOutputCatalog(FileSystem& files, OutputCatalog& output, const SourceCatalog& source) {
  std::unique_ptr<OutputFile> file = files.openForWriting(outputCatalogName);
  // Emptying it now would destroy the catalog being read.
  if (source.file && file->identity() == source.file->identity()) throw Failure(failure::fileAccess);
  file->makeEmpty();
  // Handed over only once emptied, so a failure above leaves output.file as it was.
  output.file = std::move(file);
}

bool sourceAtEnd(SourceCatalog& source) {
  // A reader without a source would go through a null pointer here.
  if (!source.file) throw Failure(failure::fileNotOpen);
  return readerAtEnd(source.reader);
}

LineInBlock readCatalogLine(SourceCatalog& source) {
  if (!source.file) throw Failure(failure::fileNotOpen);
  return readLine(source.reader);
}

bool takeCatalogLineInBlock(SourceCatalog& source, LineInBlock& line) {
  // Without this check a closed catalog would just return false, as if no whole line were
  // buffered.
  if (!source.file) throw Failure(failure::fileNotOpen);
  return takeLineInBlock(source.reader, line);
}

void writeCatalogLine(OutputCatalog& output, TextView line) {
  if (!output.file) throw Failure(failure::fileNotOpen);
  static constexpr char lineEnd[2] = {'\r', '\n'};
  output.file->writeLine(line.substr(0, static_cast<size_t>(outputLineLength)), TextView(lineEnd, 2));
}

void closeCatalog(SourceCatalog& source) {
  if (!source.file) return;
  // Moved out first, so the catalog counts as closed even if close() throws.
  const std::unique_ptr<InputFile> file = std::move(source.file);
  // Frees the block, so lines handed out earlier become invalid.
  source.reader = LineReader{};
  file->close();
}

void closeCatalog(OutputCatalog& output) {
  if (!output.file) return;
  const std::unique_ptr<OutputFile> file = std::move(output.file);
  file->close();
}

}  // namespace skymarks
