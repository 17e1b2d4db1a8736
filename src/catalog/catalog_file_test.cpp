// SPDX-License-Identifier: MIT
#include "catalog/catalog_file.h"

#include <gtest/gtest.h>

#include <functional>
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

}  // namespace
}  // namespace skymarks
