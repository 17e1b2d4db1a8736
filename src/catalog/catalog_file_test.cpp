// SPDX-License-Identifier: MIT
#include "catalog/catalog_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "scripted_system.h"

namespace skymarks {
namespace {

// A catalog used while it is not open is a fault of the program, told apart
// from every failure of the file system by a number of its own.
TEST(CatalogFile, AFileNotOpenIsAFaultOfItsOwn) {
  ScriptedFileSystem files;
  files.files["MYCAT.VNX"].content = "a\r\nb\r\n";
  struct Case {
    const char* what;
    std::function<void(SourceCatalog&, OutputCatalog&)> use;
  } cases[] = {
      {"the end test", [](SourceCatalog& source, OutputCatalog&) { sourceAtEnd(source); }},
      {"reading a line", [](SourceCatalog& source, OutputCatalog&) { readCatalogLine(source); }},
      {"taking a line from the block",
       [](SourceCatalog& source, OutputCatalog&) {
         LineInBlock line;
         takeCatalogLineInBlock(source, line);
       }},
      {"writing a line", [](SourceCatalog&, OutputCatalog& output) { writeCatalogLine(output, "a"); }},
  };
  for (const bool opened : {false, true}) {
    for (const Case& c : cases) {
      SourceCatalog source;
      OutputCatalog output;
      if (opened) {
        openSourceCatalog(files, source, "mycat");
        openOutputCatalog(files, output, source);
        closeCatalog(source);
        closeCatalog(output);
        closeCatalog(output);  // twice does nothing
      }
      try {
        c.use(source, output);
        ADD_FAILURE() << c.what << (opened ? " after closing" : " never opened") << ": no failure";
      } catch (const Failure& f) {
        EXPECT_EQ(f.number, failure::fileNotOpen) << c.what << (opened ? " after closing" : " never opened");
      }
    }
  }
}

// A typed folder part is tried in capitals first and then as typed; only a
// name that does not exist moves on to the next. Any other failure of the
// first name is the open's failure: the catalog in the folder as typed is
// then never read in its place.
TEST(CatalogFile, OnlyAMissingNameMovesOnToTheNextName) {
  const struct {
    int firstFails;  // the failure of opening CATS/M31.VNX
    int raised;      // 0: cats/M31.VNX is opened
  } cases[] = {
      {failure::fileNotFound, 0},
      {failure::fileAccess, failure::fileAccess},
      {failure::fileIo, failure::fileIo},
  };
  for (const auto& c : cases) {
    ScriptedFileSystem files;
    files.files["cats/M31.VNX"].content = "M 31\r\n";
    files.openFails["CATS/M31.VNX"] = c.firstFails;
    SourceCatalog source;
    int raised = 0;
    try {
      openSourceCatalog(files, source, "cats/M31");
    } catch (const Failure& f) {
      raised = f.number;
    }
    EXPECT_EQ(raised, c.raised) << "the first name fails with " << c.firstFails;
    EXPECT_EQ(source.file != nullptr, c.raised == 0) << c.firstFails;
    EXPECT_EQ(files.events, c.raised == 0 ? std::vector<std::string>{"read cats/M31.VNX"} : std::vector<std::string>{})
        << c.firstFails;
  }
}

// NEW.VNX begins with the byte-order mark of the catalog read, once the
// catalog has been read: with the first line written, or at the close when no
// line is written (a catalog of the mark alone, a first line that fails), the
// catalog closed first or not. A catalog never read gives no mark, and a
// failure to write the mark at the close still closes NEW.VNX.
TEST(CatalogFile, NewVnxBeginsWithTheMarkOfTheCatalogRead) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string catalog;
    bool read;         // the catalog is read up to its end or its first failure
    bool sourceFirst;  // the catalog is closed before NEW.VNX
    std::optional<size_t> diskRoom;
    std::string written;
    int closeFails;  // the failure closing NEW.VNX raises
  } cases[] = {
      {"lines after the mark", mark + "ab\r\ncd", true, true, {}, mark + "ab\r\ncd\r\n", 0},
      {"LF lines after the mark", mark + "ab\ncd\n", true, false, {}, mark + "ab\r\ncd\r\n", 0},
      {"the mark alone", mark, true, true, {}, mark, 0},
      {"the mark alone, NEW.VNX closed first", mark, true, false, {}, mark, 0},
      {"a first line too long after the mark", mark + std::string(32751, 'x'), true, false, {}, mark, 0},
      {"no mark", "ab\r\n", true, true, {}, "ab\r\n", 0},
      {"the catalog never read", mark + "ab\r\n", false, true, {}, "", 0},
      {"no room for the mark at the close", mark, true, true, 0, "", failure::diskFull},
  };
  for (const Case& c : cases) {
    ScriptedFileSystem files;
    files.files["MYCAT.VNX"].content = c.catalog;
    files.diskRoom = c.diskRoom;
    SourceCatalog source;
    OutputCatalog output;
    openSourceCatalog(files, source, "mycat");
    openOutputCatalog(files, output, source);
    try {
      while (c.read && !sourceAtEnd(source)) {
        const LineInBlock line = readCatalogLine(source);
        writeCatalogLine(output, TextView(line.data(), line.size()));
      }
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, failure::lineTooLong) << c.what;
    }
    int closeFailed = 0;
    try {
      if (c.sourceFirst) closeCatalog(source);
      closeCatalog(output);
      closeCatalog(source);
    } catch (const Failure& f) {
      closeFailed = f.number;
    }
    EXPECT_EQ(files.files["NEW.VNX"].content, c.written) << c.what;
    EXPECT_EQ(closeFailed, c.closeFails) << c.what;
    EXPECT_EQ(files.events.back(), c.sourceFirst || c.closeFails ? "close NEW.VNX" : "close MYCAT.VNX") << c.what;
    EXPECT_EQ(beginsWithByteOrderMark(source), c.read && c.catalog.starts_with(mark)) << c.what;
  }
}

// Gathered lines go to the system once: a block whose write failed is not
// handed over again when the file is closed after the failure.
TEST(CatalogFile, AGatheredBlockIsHandedOverOnce) {
  for (const bool failFirst : {false, true}) {
    ScriptedFileSystem files;
    files.files["MYCAT.VNX"].content = "ab\r\ncd\r\n";
    if (failFirst) files.writeFailsAtLine = 1;
    SourceCatalog source;
    OutputCatalog output;
    openSourceCatalog(files, source, "mycat");
    openOutputCatalog(files, output, source);
    gatherLines(output, 4);  // the first line fills a block
    int failed = 0;
    try {
      writeCatalogLine(output, "ab");
    } catch (const Failure& f) {
      failed = f.number;
    }
    closeCatalogsQuietly(source, output);
    EXPECT_EQ(failed, failFirst ? failure::fileIo : 0);
    EXPECT_EQ(files.files["NEW.VNX"].content, failFirst ? "" : "ab\r\n") << failFirst;
    EXPECT_EQ(files.linesWritten, 1) << failFirst;
  }
}

// A file dropped on a terminal is pasted as its path with its ".VNX", within
// quotes on many: the path opens when no NAME.VNX of that name exists, and a
// NAME.VNX that does is opened first.
TEST(CatalogFile, APastedPathOpensTheFileItNames) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    const char* typed;
    const char* opened;  // nullptr: none, not found
  } cases[] = {
      {"a path with its extension",
       {"/home/me/My Cats/M31.VNX"},
       "/home/me/My Cats/M31.VNX",
       "/home/me/My Cats/M31.VNX"},
      {"in lower case", {"/home/me/m31.vnx"}, "/home/me/m31.vnx", "/home/me/m31.vnx"},
      {"within single quotes, a blank after them",
       {"/home/me/My Cats/M31.VNX"},
       "'/home/me/My Cats/M31.VNX' ",
       "/home/me/My Cats/M31.VNX"},
      {"within quotes, the name without its extension", {"/home/me/M31.VNX"}, "'/home/me/M31'", "/home/me/M31.VNX"},
      {"NAME.VNX first", {"M31.VNX.VNX", "M31.VNX"}, "m31.vnx", "M31.VNX.VNX"},
      {"the name with its quotes first", {"'M31'.VNX", "M31.VNX"}, "'m31'", "'M31'.VNX"},
      {"no extension typed: no name as typed", {"m31"}, "m31", nullptr},
  };
  for (const auto& c : cases) {
    ScriptedFileSystem files;
    for (const std::string& name : c.files) files.files[name].content = "M 31\r\n";
    SourceCatalog source;
    int raised = 0;
    try {
      openSourceCatalog(files, source, c.typed);
    } catch (const Failure& f) {
      raised = f.number;
    }
    if (c.opened == nullptr) {
      EXPECT_EQ(raised, failure::fileNotFound) << c.what;
      EXPECT_EQ(files.events, std::vector<std::string>{}) << c.what;
    } else {
      EXPECT_EQ(raised, 0) << c.what;
      EXPECT_EQ(files.events, std::vector<std::string>{std::string("read ") + c.opened}) << c.what;
    }
  }
}

}  // namespace
}  // namespace skymarks
