// SPDX-License-Identifier: MIT
#include "driver/page_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_system.h"

namespace skymarks {
namespace {

// Joins texts by appending (g++ 12 takes some + of strings for overlapping copies).
std::string joined(std::initializer_list<std::string> parts) {
  std::string all;
  for (const std::string& part : parts) all.append(part);
  return all;
}

TEST(PageAnswers, EachChoiceIsTheDialogsAnswers) {
  const std::string longest(255, 'x');
  const std::string tooLongWhenQuoted = joined({" ", std::string(254, 'x')});
  struct Case {
    PageOptions options;
    std::optional<std::string> typed;  // after the catalog name's line
  };
  const Case cases[] = {
      // The README's answers for the sample.
      {{"3", "abbreviation", "prefix", "UNK", ""}, "3\n3\nN\nY\nUNK\n"},
      {{"1", "name", "all", "", ""}, "1\nF\nY\n"},
      {{"5", "abbreviation", "all", "ignored", ""}, "5\n3\nY\n"},
      {{"2", "abbreviation", "blank", "", ""}, "2\n3\nN\nN\nN\n"},
      {{"2", "name", "blank", "", ""}, "2\nF\nN\nN\n"},
      {{"4", "abbreviation", "suffix", "M ", ""}, "4\n3\nN\nN\nY\nM \n"},
      {{"4", "name", "prefix", "", ""}, "4\nF\nN\nY\n\n"},
      // Texts the answer rules would change go within double quotes.
      {{"1", "name", "prefix", " UNK", ""}, "1\nF\nN\nY\n\" UNK\"\n"},
      {{"1", "name", "prefix", "A,B", ""}, "1\nF\nN\nY\n\"A,B\"\n"},
      {{"1", "name", "prefix", "\tx", ""}, "1\nF\nN\nY\n\"\tx\"\n"},
      {{"1", "name", "prefix", "a\"b", ""}, "1\nF\nN\nY\na\"b\n"},
      {{"1", "name", "prefix", longest, ""}, joined({"1\nF\nN\nY\n", longest, "\n"})},
      // What the dialog cannot be given.
      {{"1", "name", "prefix", "\"a", ""}, std::nullopt},
      {{"1", "name", "prefix", " a\"b", ""}, std::nullopt},
      {{"1", "name", "prefix", "a,\"b", ""}, std::nullopt},
      {{"1", "name", "prefix", "a\nb", ""}, std::nullopt},
      {{"1", "name", "prefix", "ab\r", ""}, "1\nF\nN\nY\n\"ab\r\"\n"},  // unquoted, the CR before LF would go
      {{"1", "name", "prefix", "a\x1a", ""}, std::nullopt},                // a Ctrl-Z ends the answers
      // A byte-order mark counts only at the very start of the answers.
      {{"1", "name", "prefix", "\xEF\xBB\xBF" "x", ""}, "1\nF\nN\nY\n\xEF\xBB\xBF" "x\n"},
      {{"1", "name", "prefix", tooLongWhenQuoted, ""}, std::nullopt},
      {{"1", "name", "suffix", "M", ""}, std::nullopt},
      {{"0", "name", "all", "", ""}, std::nullopt},
      {{"6", "name", "all", "", ""}, std::nullopt},
      {{"3.0", "name", "all", "", ""}, std::nullopt},
      {{"", "name", "all", "", ""}, std::nullopt},
      {{"1", "Name", "all", "", ""}, std::nullopt},
      {{"1", "name", "every", "", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.field + "/" + c.options.write + "/" + c.options.overwrite + "/" + c.options.prefix);
    const auto typed = pageAnswers("SAMPLE", c.options);
    if (!c.typed) {
      EXPECT_FALSE(typed.has_value());
      continue;
    }
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(typed->substr(0, 7), "SAMPLE\n");
    EXPECT_EQ(typed->substr(7), *c.typed);
  }
}

TEST(PageCatalogName, TheFilesNameWithoutItsExtensionWhenTheDialogTakesItBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"SAMPLE.VNX", "SAMPLE"},   {"mycat.vnx", "mycat"},   {"cat.txt", "cat.txt"},
      {"NEW.VNX", "NEW"},         {".VNX", ""},             {" blank, comma.VNX", " blank, comma"},
      {"\xEF\xBB\xBF" "cat.VNX", "\xEF\xBB\xBF" "cat"},  // typed within quotes: the mark is kept
      {"a*b.VNX", "CATALOG"},     {"a?b.VNX", "CATALOG"},   {"\" x.VNX", "CATALOG"},
      {joined({std::string(251, 'a'), ".VNX"}), std::string(251, 'a')},
      {joined({std::string(252, 'a'), ".VNX"}), "CATALOG"},
  };
  for (const auto& [file, name] : cases) EXPECT_EQ(pageCatalogName(file), name) << file;
}

// A catalog line: field 1, then the position in columns 60-68 and 70-78.
std::string line(const std::string& field1, const std::string& ra, const std::string& dec) {
  std::string text = field1;
  text.resize(59, ' ');
  return text + std::string(9 - ra.size(), ' ') + ra + " " + std::string(9 - dec.size(), ' ') + dec;
}

TEST(ConvertForPage, RunsTheWholeConversionAndKeepsItsMessageAndCounts) {
  const std::string sirius = line(" UNK", "6.6917", "-16.5461");
  const std::string vega = line("Vega", "18.5961", "38.7311");
  const std::string deneb = line("", "20.6905", "45.2803");
  ScriptedFileSystem files;
  files.files["MYCAT.VNX"].content = sirius + "\r\n" + vega + "\r\n" + deneb + "\r\n";
  ScriptedClock clock;
  const PageOutcome outcome = convertForPage("mycat", {"1", "abbreviation", "prefix", " UNK", ""}, files, clock);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.message, "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. ");
  EXPECT_NE(outcome.transcript.find("WILL OVERWRITE FIELDS BEGINING WITH  UNK\nWorking......\n"), std::string::npos)
      << outcome.transcript;
  // The prefix with its leading blank reached the rules as it was given.
  EXPECT_EQ(files.files["NEW.VNX"].content,
            joined({"CMa         ", sirius.substr(12), "\r\n", vega, "\r\n", "Cyg", deneb.substr(3), "\r\n"}));
  ASSERT_EQ(outcome.counts.size(), 2u);
  EXPECT_EQ(outcome.counts[0].abbreviation + outcome.counts[1].abbreviation, "CygCMa");  // the table's order
  EXPECT_EQ(outcome.counts[0].name, "Cygnus      ");
  EXPECT_EQ(outcome.counts[0].lines + outcome.counts[1].lines, 2);
}

TEST(ConvertForPage, CountsFullNamesAndAbbreviationsAtTheFieldsEnd) {
  const std::string m31 = line("M 31", "0.6125", "40.8611");
  ScriptedFileSystem files;
  files.files["C.VNX"].content = m31 + "\r\n" + m31 + "\r\n";
  ScriptedClock clock;
  PageOutcome outcome = convertForPage("C", {"1", "abbreviation", "suffix", "M ", ""}, files, clock);
  EXPECT_EQ(files.files["NEW.VNX"].content.substr(0, 12), "M 31     And");
  ASSERT_EQ(outcome.counts.size(), 1u);
  EXPECT_EQ(outcome.counts[0].lines, 2);
  // A field left alone that only begins with an abbreviation is not counted.
  files.files["O.VNX"].content = joined({line("Orion Neb", "5.5881", "-5.3911"), "\r\n"});
  outcome = convertForPage("O", {"1", "abbreviation", "blank", "", ""}, files, clock);
  EXPECT_TRUE(outcome.completed);
  EXPECT_TRUE(outcome.counts.empty());
  outcome = convertForPage("C", {"1", "name", "all", "", ""}, files, clock);
  EXPECT_EQ(files.files["NEW.VNX"].content.substr(0, 12), "Andromeda   ");
  ASSERT_EQ(outcome.counts.size(), 1u);
  EXPECT_EQ(outcome.counts[0].abbreviation, "And");
  EXPECT_EQ(outcome.counts[0].lines, 2);
}

TEST(ConvertForPage, PrecessesFromTheEquinoxGiven) {
  // M 104 at its J2000.0 position: taken as B1875.0 it falls in Corvus.
  ScriptedFileSystem files;
  files.files["M104.VNX"].content = joined({line("M 104", "12.66650", "-11.62306"), "\r\n"});
  ScriptedClock clock;
  PageOutcome outcome = convertForPage("M104", {"1", "abbreviation", "all", "", ""}, files, clock);
  EXPECT_EQ(files.files["NEW.VNX"].content.substr(0, 3), "Crv");
  outcome = convertForPage("M104", {"1", "abbreviation", "all", "", "J2000"}, files, clock);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(files.files["NEW.VNX"].content.substr(0, 3), "Vir");
  ASSERT_EQ(outcome.counts.size(), 1u);
  EXPECT_EQ(outcome.counts[0].abbreviation, "Vir");
  // An equinox --equinox would not take: nothing is opened.
  for (const char* refused : {"J20", "2000x", "B999", " J2000"}) {
    files.events.clear();
    outcome = convertForPage("M104", {"1", "abbreviation", "all", "", refused}, files, clock);
    EXPECT_FALSE(outcome.completed) << refused;
    EXPECT_EQ(outcome.message, refusedEquinoxMessage) << refused;
    EXPECT_TRUE(files.events.empty()) << refused;
  }
}

TEST(ConvertForPage, ReportsFailuresInTheProgramsWords) {
  ScriptedFileSystem files;
  ScriptedClock clock;
  // No such catalog.
  PageOutcome outcome = convertForPage("gone", {"1", "name", "all", "", ""}, files, clock);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.message, "UNABLE TO OPEN gone.VNX");
  // A position too large for 32 bits in a line that is to be written.
  files.files["BAD.VNX"].content = line("X", "1E39", "0") + "\r\n";
  outcome = convertForPage("BAD", {"1", "name", "all", "", ""}, files, clock);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.message, "UNABLE TO WRITE TO CATALOG NEW.VNX");
  EXPECT_TRUE(outcome.counts.empty());
  // Choices the dialog does not offer: nothing is opened.
  files.events.clear();
  outcome = convertForPage("BAD", {"1", "name", "suffix", "M", ""}, files, clock);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.message, refusedOptionsMessage);
  EXPECT_TRUE(files.events.empty());
}

}  // namespace
}  // namespace skymarks
