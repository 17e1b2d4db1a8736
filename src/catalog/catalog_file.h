// SPDX-License-Identifier: MIT
// The two catalog files of a run: the source catalog (the typed name + ".VNX",
// read only) and the output catalog "NEW.VNX", on the system's file system.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <span>
#include <string>

#include "catalog/catalog_layout.h"
#include "catalog/line_reader.h"
#include "platform/file_system.h"
#include "text/text.h"

namespace skymarks {

constexpr const char* outputCatalogName = "NEW.VNX";
constexpr size_t sourceBlockSize = 65536;

/// The catalog read.
struct SourceCatalog {
  std::unique_ptr<InputFile> file;
  LineReader reader;
};

/// The catalog written: "NEW.VNX" in the current directory, or the file
/// named. Each line goes to the system in a call of its own, unless the
/// catalog gathers its lines (gatherLines) into blocks.
struct OutputCatalog {
  std::unique_ptr<OutputFile> file;
  std::string gathered;    // lines written but not yet handed to the system
  size_t gatherBytes = 0;  // 0: none gathered
  // The reader of the catalog read, until its byte-order mark (if it has one)
  // has gone first into this one: with the first line, or at the close.
  const LineReader* markFrom = nullptr;
};

/// The size of the blocks a catalog gathers its lines into for the system.
constexpr size_t gatheredBlockSize = size_t{1} << 20;

/// Opens typedName + ".VNX" for reading, by the file-name rules; never
/// creates it. Only an ordinary file can be a catalog.
void openSourceCatalog(FileSystem& files, SourceCatalog& source, TextView typedName,
                       size_t blockSize = sourceBlockSize);

/// Opens the file at `path` for reading, the path as given (no extension
/// added, no letter changed); only an ordinary file can be a catalog.
void openSourceCatalogAt(FileSystem& files, SourceCatalog& source, TextView path, size_t blockSize = sourceBlockSize);

/// The process's standard input as the catalog read.
void openStandardSourceCatalog(FileSystem& files, SourceCatalog& source, size_t blockSize = sourceBlockSize);

/// Opens `name` ("NEW.VNX" unless another is given) for writing (created
/// only when missing) and empties it. Fails, leaving it unchanged, when it is
/// the same file as `source`. When `source` begins with a byte-order mark,
/// the file written begins with the same: it goes out with the first line, or
/// at the close when no line comes.
void openOutputCatalog(FileSystem& files, OutputCatalog& output, const SourceCatalog& source,
                       TextView name = outputCatalogName);

/// The process's standard output as the catalog written; fails when it is
/// the file `source` reads. A byte-order mark of `source` comes first, as in
/// openOutputCatalog.
void openStandardOutputCatalog(FileSystem& files, OutputCatalog& output, const SourceCatalog& source);

/// From now on the lines go to the system in blocks of about `blockBytes`.
void gatherLines(OutputCatalog& output, size_t blockBytes = gatheredBlockSize);

/// Hands the lines gathered so far to the system, once: a block whose write
/// fails is dropped, never handed over again (at the close, say).
void flushCatalog(OutputCatalog& output);

/// Whether every LF ends a line of the source (its first 65,536 bytes hold an
/// LF and no CR), and whether it begins with a UTF-8 byte-order mark: known
/// once the source has first been read (sourceAtEnd), false before, and kept
/// when it is closed.
bool linesEndInLineFeed(const SourceCatalog& source);
bool beginsWithByteOrderMark(const SourceCatalog& source);

/// True, once sourceAtEnd has said so, when the lines ended at a Ctrl-Z
/// rather than at the source's last byte.
bool endsAtMark(const SourceCatalog& source);

/// True when no byte is left in the source or the next byte is Ctrl-Z.
bool sourceAtEnd(SourceCatalog& source);

/// Reads the next line of the source: a view into the reader's block, valid
/// until the source is next read (readLine).
LineInBlock readCatalogLine(SourceCatalog& source);

/// Lines read a few at a time: `count` good lines, then what stopped the
/// reading there: the end of the catalog, or a failure, which comes after
/// the good lines.
struct LineBatch {
  size_t count = 0;
  bool atEnd = false;
  std::exception_ptr failure;
};

/// Reads into `lines` the lines the bytes already read hold whole, as many
/// as fit; when they hold none, one line read from the file. The lines stay
/// valid until the next batch. Raises nothing: a failure is the batch's.
LineBatch readLineBatch(SourceCatalog& source, std::span<LineInBlock> lines);

/// Reads the next line of the source when it lies whole in the bytes already
/// read (takeLineInBlock); never reads from the file.
bool takeCatalogLineInBlock(SourceCatalog& source, LineInBlock& line);

/// Writes the first 100 characters of `line` and CR LF, in one call to the
/// system (or into the block being gathered); the byte-order mark of the
/// source before the first line.
void writeCatalogLine(OutputCatalog& output, TextView line);

/// Closes the file; does nothing when it is not open. The source keeps how
/// its lines ended. The output gets the source's byte-order mark if no line
/// has brought it, and its gathered lines, before it is closed; it is closed
/// even when that write fails.
void closeCatalog(SourceCatalog& source);
void closeCatalog(OutputCatalog& output);

/// Closes both, the source first, ignoring their failures: for a run that has
/// failed already.
void closeCatalogsQuietly(SourceCatalog& source, OutputCatalog& output);

}  // namespace skymarks
