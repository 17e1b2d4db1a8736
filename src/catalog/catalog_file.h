// SPDX-License-Identifier: MIT
// The two catalog files of a run: the source catalog (the typed name + ".VNX",
// read only) and the output catalog "NEW.VNX", on the system's file system.
#pragma once

#include <cstddef>
#include <memory>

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

/// The catalog written: "NEW.VNX" in the current directory. No buffer of its own.
struct OutputCatalog {
  std::unique_ptr<OutputFile> file;
};

/// Opens typedName + ".VNX" for reading, by the file-name rules; never
/// creates it. Only an ordinary file can be a catalog.
void openSourceCatalog(FileSystem& files, SourceCatalog& source, TextView typedName,
                       size_t blockSize = sourceBlockSize);

/// Opens "NEW.VNX" for writing (created only when missing) and empties it.
/// Fails, leaving it unchanged, when it is the same file as `source`.
void openOutputCatalog(FileSystem& files, OutputCatalog& output, const SourceCatalog& source);

/// True when no byte is left in the source or the next byte is Ctrl-Z.
bool sourceAtEnd(SourceCatalog& source);

/// Reads the next line of the source: a view into the reader's block, valid
/// until the source is next read (readLine).
LineInBlock readCatalogLine(SourceCatalog& source);

/// Reads the next line of the source when it lies whole in the bytes already
/// read (takeLineInBlock); never reads from the file.
bool takeCatalogLineInBlock(SourceCatalog& source, LineInBlock& line);

/// Writes the first 100 characters of `line` and CR LF, in one call to the system.
void writeCatalogLine(OutputCatalog& output, TextView line);

/// Closes the file; does nothing when it is not open.
void closeCatalog(SourceCatalog& source);
void closeCatalog(OutputCatalog& output);

}  // namespace skymarks
