#include "catalog/catalog_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
      {"reading a line",
       [](SourceCatalog& source, OutputCatalog&) {
         CatalogLine line;
         readCatalogLine(source, line);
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

}  // namespace
}  // namespace skymarks
