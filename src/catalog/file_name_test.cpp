// SPDX-License-Identifier: MIT
#include "catalog/file_name.h"

#include <gtest/gtest.h>

#include "failure.h"

namespace skymarks {
namespace {

TEST(FileName, NamesTriedForATypedName) {
  struct Case {
    Text typed;
    const char* separators;
    std::vector<Text> names;
  } cases[] = {
      {"mycat", "/", {"MYCAT.VNX"}},
      {"", "/", {".VNX"}},
      // Given with its extension, as a file dropped on a terminal is pasted:
      // the name as typed comes last.
      {"MyCat.vnx", "/", {"MYCAT.VNX.VNX", "MyCat.vnx"}},
      {"MYCAT.VNX", "/", {"MYCAT.VNX.VNX", "MYCAT.VNX"}},
      {"cats/M31.Vnx", "/", {"CATS/M31.VNX.VNX", "cats/M31.VNX.VNX", "cats/M31.Vnx"}},
      {"D:\\My Cats\\m31.vnx", "/\\", {"D:\\MY CATS\\M31.VNX.VNX", "D:\\My Cats\\M31.VNX.VNX", "D:\\My Cats\\m31.vnx"}},
      {"m31.vnxx", "/", {"M31.VNXX.VNX"}},
      {Text(248, 'a') + ".vnx", "/", {Text(248, 'a') + ".vnx"}},  // only the name as typed fits 255
      // Within quotes, as a terminal pastes a dropped file: with the quotes
      // first, then without them (blanks after the closing one dropped too).
      {"'/home/me/My Cats/M31.VNX' ",
       "/",
       {"'/HOME/ME/MY CATS/M31.VNX' .VNX", "'/home/me/My Cats/M31.VNX' .VNX", "/HOME/ME/MY CATS/M31.VNX.VNX",
        "/home/me/My Cats/M31.VNX.VNX", "/home/me/My Cats/M31.VNX"}},
      {"'mycat'", "/", {"'MYCAT'.VNX", "MYCAT.VNX"}},
      {"\"mycat\"", "/", {"\"MYCAT\".VNX", "MYCAT.VNX"}},
      {"''", "/", {"''.VNX", ".VNX"}},
      {"'", "/", {"'.VNX"}},
      {"'mycat\"", "/", {"'MYCAT\".VNX"}},                   // no pair
      {"my'cat'", "/", {"MY'CAT'.VNX"}},                     // not around the name
      {"''mycat''", "/", {"''MYCAT''.VNX", "'MYCAT'.VNX"}},  // one pair only
      {"cats/m31", "/", {"CATS/M31.VNX", "cats/M31.VNX"}},
      {"CATS/m31", "/", {"CATS/M31.VNX"}},  // the folder as typed is the same name
      {"/home/ann/Cats/m31", "/", {"/HOME/ANN/CATS/M31.VNX", "/home/ann/Cats/M31.VNX"}},
      {"c:\\cats\\m31", "/\\", {"C:\\CATS\\M31.VNX", "c:\\cats\\M31.VNX"}},
      {"c:\\cats\\m31", "/", {"C:\\CATS\\M31.VNX"}},
      {"\xe4\xb5x", "/", {"\xe4\xb5X.VNX"}},  // only a to z change
      // The long-path form where a backslash parts folders: its "?" is no wildcard.
      {"\\\\?\\c:\\cats\\m31", "/\\", {"\\\\?\\C:\\CATS\\M31.VNX", "\\\\?\\c:\\cats\\M31.VNX"}},
      {"\\\\?\\UNC\\host\\share\\M31", "/\\", {"\\\\?\\UNC\\HOST\\SHARE\\M31.VNX", "\\\\?\\UNC\\host\\share\\M31.VNX"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sourceFileNames(c.typed, c.separators), c.names) << c.typed;
}

TEST(FileName, NamesNeverOpened) {
  const Text fits(251, 'a');  // 251 + ".VNX" = 255
  EXPECT_EQ(sourceFileNames(fits, "/").front().size(), 255u);
  for (const Text& typed :
       {Text("a*"), Text("?"), Text("cats/*/m31"), Text("a\0b", 3), fits + "b", Text(255, 'd'), "d/" + Text(250, 'x'),
        "'" + Text(252, 'q') + "'", Text(252, 'a') + ".vnx", Text("'a?.vnx'")}) {
    try {
      sourceFileNames(typed, "/");
      ADD_FAILURE() << typed;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, failure::badFileName) << typed;
    }
  }
  // The long-path prefix is no wildcard only at the start of a name, and only
  // where a backslash parts folders; a wildcard after it is still one.
  const struct {
    const char* typed;
    const char* separators;
  } wildcards[] = {
      {"\\\\?\\c:\\cats\\m?1", "/\\"}, {"\\\\?\\c:\\cats\\*", "/\\"}, {"\\\\?\\?", "/\\"},
      {"c:\\\\?\\m31", "/\\"},         {"\\\\?\\c:\\m31", "/"},       {"\\\\?/c:/m31", "/\\"},
  };
  for (const auto& c : wildcards) {
    try {
      sourceFileNames(c.typed, c.separators);
      ADD_FAILURE() << c.typed;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, failure::badFileName) << c.typed;
    }
  }
}

}  // namespace
}  // namespace skymarks
