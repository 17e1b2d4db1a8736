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

// Each row's texts stand in the order field, write, overwrite, prefix, equinox. The last row
// guards the equinox's lower limit: 0999.99999999999999999 becomes exactly 1000 when rounded to a
// double, so a range test on the rounded number alone would let it in.
TEST(PageOptions, TheAddressValuesTheModelTakesAndRefuses) {
  const struct {
    PageOptions options;
    const char* refused;  // the option refused; "" none
    // Empty as well when the options clash with one another: the suffix rule with full names is
    // refused under overwrite, with no single value to blame. In the row with an empty field, the
    // empty text is itself the value refused.
    const char* value;    // the value refused, when a value was
  } cases[] = {
      {{"3", "abbreviation", "prefix", "UNK", ""}, "", ""},
      {{"1", "name", "all", "", "J2000"}, "", ""},
      {{"5", "abbreviation", "", "", ""}, "", ""},  // blank fields unless said
      {{"9", "name", "all", "", ""}, "field", "9"},
      {{"0", "name", "all", "", ""}, "field", "0"},
      {{"3.0", "name", "all", "", ""}, "field", "3.0"},
      {{"", "name", "all", "", ""}, "field", ""},
      {{"1", "x", "all", "", ""}, "write", "x"},
      {{"1", "name", "any", "", ""}, "overwrite", "any"},
      {{"1", "name", "suffix", "M", ""}, "overwrite", ""},
      {{"1", "name", "prefix", "", ""}, "prefix", ""},  // an empty text would overwrite every field
      {{"1", "name", "blank", "UNK", ""}, "prefix", ""},
      {{"1", "name", "all", "", "J20"}, "equinox", "J20"},
      {{"1", "name", "all", "", "0999.99999999999999999"}, "equinox", "0999.99999999999999999"},
  };
  for (const auto& c : cases) {
    const PageChoice choice = readPageOptions(c.options);
    // Without a problem an empty Text is compared, so accepted and refused rows share one check.
    // Field and write are printed to help find the row that failed.
    EXPECT_EQ(choice.problem ? choice.problem->option : Text(), c.refused) << c.options.field << c.options.write;
    EXPECT_EQ(choice.value, c.value);
  }
}

// A catalog line: field 1, then the position in columns 60-68 and 70-78.
std::string line(const std::string& field1, const std::string& ra, const std::string& dec) {
  // The columns add up to 78: 59 for the padded field, 9 for ra, a blank in column 69 and 9 for
  // dec. Neither ra nor dec may exceed 9 characters, since 9 - size() is unsigned and would wrap
  // to a huge count. A field1 longer than 59 characters would be cut by the resize.
  std::string text = field1;
  text.resize(59, ' ');
  return text + std::string(9 - ra.size(), ' ') + ra + " " + std::string(9 - dec.size(), ' ') + dec;
}

TEST(ConvertForPage, RunsTheWholeConversionAndKeepsItsMessageAndCounts) {
  // The three lines take the three ways through the prefix rule: " UNK" begins with the text and
  // is overwritten, "Vega" is neither blank nor a match and is kept, and the empty field is
  // filled.
  const std::string sirius = line(" UNK", "6.6917", "-16.5461");
  const std::string vega = line("Vega", "18.5961", "38.7311");
  const std::string deneb = line("", "20.6905", "45.2803");
  ScriptedFileSystem files;
  files.files["MYCAT.VNX"].content = sirius + "\r\n" + vega + "\r\n" + deneb + "\r\n";
  const PageOutcome outcome = convertForPage("MYCAT.VNX", {"1", "abbreviation", "prefix", " UNK", ""}, files);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.message, "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. ");
  EXPECT_EQ(outcome.run.summary.linesRead, 3);
  // Sirius and Deneb are written and Vega is kept, so 2 + 1 accounts for the 3 lines read.
  EXPECT_EQ(fieldsWritten(outcome.run.summary), 2);
  EXPECT_EQ(outcome.run.summary.fieldsKept, 1);
  // The prefix with its leading blank reached the rules as it was given.
  EXPECT_EQ(files.files["NEW.VNX"].content,
            joined({"CMa         ", sirius.substr(12), "\r\n", vega, "\r\n", "Cyg", deneb.substr(3), "\r\n"}));
  // An ASSERT, because the lines below index both entries and must not run on a shorter vector.
  ASSERT_EQ(outcome.counts.size(), 2u);
  // CMa comes first both in the catalog and in the alphabet, so neither order of arrival nor
  // sorting would give this result.
  EXPECT_EQ(outcome.counts[0].abbreviation + outcome.counts[1].abbreviation, "CygCMa");  // the table's order
  EXPECT_EQ(outcome.counts[0].name, "Cygnus      ");
  EXPECT_EQ(outcome.counts[0].lines + outcome.counts[1].lines, 2);
}

TEST(ConvertForPage, CountsFullNamesAndAbbreviationsAtTheFieldsEnd) {
  const std::string m31 = line("M 31", "0.6125", "40.8611");
  ScriptedFileSystem files;
  files.files["C.VNX"].content = m31 + "\r\n" + m31 + "\r\n";
  // "M 31" begins with "M ", so only columns 10 to 12 are replaced: 4 characters kept, 5 blanks
  // kept, then And.
  PageOutcome outcome = convertForPage("C.VNX", {"1", "abbreviation", "suffix", "M ", ""}, files);
  EXPECT_EQ(files.files["NEW.VNX"].content.substr(0, 12), "M 31     And");
  ASSERT_EQ(outcome.counts.size(), 1u);
  EXPECT_EQ(outcome.counts[0].lines, 2);
  // A field left alone that only begins with an abbreviation is not counted.
  files.files["O.VNX"].content = joined({line("Orion Neb", "5.5881", "-5.3911"), "\r\n"});
  outcome = convertForPage("O.VNX", {"1", "abbreviation", "blank", "", ""}, files);
  // "Orion Neb" is not blank, so the blank rule keeps it. Its first three letters are Ori, and a
  // count taken from the look of the output would wrongly find one line.
  EXPECT_TRUE(outcome.completed);
  EXPECT_TRUE(outcome.counts.empty());
  outcome = convertForPage("C.VNX", {"1", "name", "all", "", ""}, files);
  // Each run replaces what NEW.VNX held. With full names written, the count is still listed under
  // the abbreviation.
  EXPECT_EQ(files.files["NEW.VNX"].content.substr(0, 12), "Andromeda   ");
  ASSERT_EQ(outcome.counts.size(), 1u);
  EXPECT_EQ(outcome.counts[0].abbreviation, "And");
  EXPECT_EQ(outcome.counts[0].lines, 2);
}

TEST(ConvertForPage, PrecessesFromTheEquinoxGiven) {
  // M 104 at its J2000.0 position: taken as B1875.0 it falls in Corvus.
  ScriptedFileSystem files;
  files.files["M104.VNX"].content = joined({line("M 104", "12.66650", "-11.62306"), "\r\n"});
  // An empty equinox leaves the default, B1875.0, in force; the second run changes nothing but the
  // equinox, so the move from Crv to Vir comes from precession alone.
  PageOutcome outcome = convertForPage("M104.VNX", {"1", "abbreviation", "all", "", ""}, files);
  EXPECT_EQ(files.files["NEW.VNX"].content.substr(0, 3), "Crv");
  outcome = convertForPage("M104.VNX", {"1", "abbreviation", "all", "", "J2000"}, files);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(files.files["NEW.VNX"].content.substr(0, 3), "Vir");
  ASSERT_EQ(outcome.counts.size(), 1u);
  EXPECT_EQ(outcome.counts[0].abbreviation, "Vir");
  // An equinox --equinox would not take: nothing is opened.
  for (const char* refused : {"J20", "2000x", "B999", " J2000"}) {
    // The runs before this one left their file events behind; without the clearing, the check for
    // no events would fail.
    files.events.clear();
    outcome = convertForPage("M104.VNX", {"1", "abbreviation", "all", "", refused}, files);
    EXPECT_FALSE(outcome.completed) << refused;
    EXPECT_EQ(outcome.refusedOption, "equinox") << refused;
    // The message is the option's name, the sentence from setOption and then the refused value in
    // quotes.
    EXPECT_EQ(outcome.message,
              "equinox takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000, not \"" +
                  std::string(refused) + "\"");
    EXPECT_TRUE(files.events.empty()) << refused;
  }
}

TEST(ConvertForPage, ReportsFailuresInTheProgramsWords) {
  ScriptedFileSystem files;
  // No such catalog.
  PageOutcome outcome = convertForPage("gone.vnx", {"1", "name", "all", "", ""}, files);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.message, "skymarks: gone.vnx: no such file or folder");
  // A position too large for 32 bits in line 2, which is to be written: line 1 is.
  const std::string good = line("", "6.6917", "-16.5461");
  // 1E39 is beyond the largest 32-bit float, about 3.4E38. Under the rule all, the X does not
  // spare the line from having its position converted.
  files.files["BAD.VNX"].content = good + "\r\n" + line("X", "1E39", "0") + "\r\n";
  outcome = convertForPage("BAD.VNX", {"1", "name", "all", "", ""}, files);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.message, "skymarks: BAD.VNX: line 2: a position too large for a 32-bit number");
  EXPECT_EQ(outcome.run.lineNumber, 2);
  // What was written before the failure stays in the output. The name is padded to 12 columns, so
  // the rest of the line is compared from offset 12.
  EXPECT_EQ(files.files["NEW.VNX"].content, "CanisMajor  " + good.substr(12) + "\r\n");
  ASSERT_EQ(outcome.counts.size(), 1u);
  // Choices the model refuses: nothing is opened.
  files.events.clear();
  outcome = convertForPage("BAD.VNX", {"1", "name", "suffix", "M", ""}, files);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.refusedOption, "overwrite");
  // No quoted value follows here, unlike the equinox message, because a pair of options is refused
  // and not one value.
  EXPECT_EQ(outcome.message, "overwrite suffix places the abbreviation at a field's end: it needs abbreviation");
  EXPECT_TRUE(files.events.empty());
}

}  // namespace
}  // namespace skymarks
