// SPDX-License-Identifier: MIT
#include "catalog/name_field.h"

#include <gtest/gtest.h>

#include "failure.h"

namespace skymarks {
namespace {

const std::string blanks12(12, ' ');

// A catalog line: five 12-character fields, then RA hours in columns 61-68
// (column 60 is field 5's last) and Dec degrees in columns 70-78.
std::string catalogLine(std::vector<std::string> fields, const std::string& ra, const std::string& dec) {
  std::string line(78, ' ');
  fields.resize(5);
  for (size_t i = 0; i < 5; ++i) line.replace(i * 12, std::min<size_t>(12, fields[i].size()), fields[i].substr(0, 12));
  line.replace(60, 8, std::string(8 - ra.size(), ' ') + ra);
  line.replace(69, 9, std::string(9 - dec.size(), ' ') + dec);
  return line;
}

ConversionOptions options(int field, int width, std::string overwritePrefix, std::string suffixPrefix = "") {
  ConversionOptions o;
  o.fieldNumberText = std::to_string(field);
  o.fieldColumn = static_cast<WholeNumber>(12 * field - 11);
  o.nameWidth = static_cast<WholeNumber>(width);
  o.overwritePrefix = std::move(overwritePrefix);
  o.suffixPrefix = std::move(suffixPrefix);
  return o;
}

class NameField : public ::testing::Test {
 protected:
  void SetUp() override {
    loadBoundaryTable(table);
    lookup = makeConstellationLookup(table, boundaryEquinox());
  }
  std::string update(const std::string& line, const ConversionOptions& o) {
    std::string updated = "stale content";
    updateNameField(line, o, lookup, updated);
    EXPECT_EQ(updated.size(), line.size());
    return updated;
  }
  BoundaryTable table;
  ConstellationLookup lookup;
};

// Sirius lies in Canis Major; its fields take part in every policy below.
const std::string sirius = catalogLine({"", "Sirius", "NGC 1", "M 42", ""}, "6.6917", "-16.5461");

TEST_F(NameField, PoliciesDecideWhichFieldsAreWritten) {
  struct Case {
    int field, width;
    std::string overwritePrefix, suffixPrefix, fieldAfter;
  } cases[] = {
      // every field may be overwritten
      {1, 12, "", "", "CanisMajor  "},
      {2, 12, "", "", "CanisMajor  "},
      {2, 3, "", "", "CMa         "},
      // only blank fields
      {1, 3, blanks12, "", "CMa         "},
      {2, 3, blanks12, "", "Sirius      "},
      {4, 12, blanks12, "", "M 42        "},
      // blank fields and those beginning with a typed text
      {3, 12, "NGC", "", "CanisMajor  "},
      {3, 12, "NGC 1", "", "CanisMajor  "},
      {3, 12, "ngc", "", "NGC 1       "},
      {3, 12, "NGC 1 ", "", "CanisMajor  "},
      {3, 12, "NGC 1  X", "", "NGC 1       "},
      {1, 12, "NGC", "", "CanisMajor  "},
      {2, 12, "Sirius      X", "", "Sirius      "},  // longer than the field: column 25 is 'N'
      {2, 12, "Sirius      N", "", "CanisMajor  "},
      // blank fields, and the abbreviation at the end of those beginning with S
      {4, 3, blanks12, "M ", "M 42     CMa"},
      {4, 3, blanks12, "M", "M 42     CMa"},
      {1, 3, blanks12, "M ", "CMa         "},
      {3, 3, blanks12, "M ", "NGC 1       "},
      {4, 3, blanks12, "m ", "M 42        "},
      {1, 3, blanks12, "  ", "CMa         "},  // a blank field goes to the overwrite step, never the suffix step
  };
  for (const Case& c : cases) {
    const std::string updated = update(sirius, options(c.field, c.width, c.overwritePrefix, c.suffixPrefix));
    const size_t start = static_cast<size_t>(12 * c.field - 12);
    EXPECT_EQ(updated.substr(start, 12), c.fieldAfter) << "field " << c.field << " width " << c.width << " prefix '"
                                                       << c.overwritePrefix << "' suffix '" << c.suffixPrefix << "'";
    // Nothing outside the field changes.
    std::string outside = updated;
    outside.replace(start, 12, sirius.substr(start, 12));
    EXPECT_EQ(outside, sirius);
  }
}

TEST_F(NameField, FieldFiveWritesColumnSixty) {
  // Column 60 is field 5's last column and the first of the position text.
  const std::string line = catalogLine({"a", "b", "c", "d", ""}, "6.6917", "-16.5461");
  EXPECT_EQ(update(line, options(5, 3, "")).substr(48, 13), "CMa          ");
  EXPECT_EQ(update(line, options(5, 12, "")).substr(48, 13), "CanisMajor   ");
  // "Sagittarius " has its 12th character blank, "Microscopium" does not.
  const std::string mic = catalogLine({"", "", "", "", ""}, "21.0000", "-36.0000");
  EXPECT_EQ(update(mic, options(5, 12, "")).substr(48, 14), "Microscopium 2");
  std::string named = catalogLine({"", "", "", "", "ABCDEFGHIJK"}, "6.6917", "-16.5461");
  EXPECT_EQ(update(named, options(5, 3, blanks12, "ABC")).substr(48, 14), "ABCDEFGHICMa  ");
}

TEST_F(NameField, ShortLinesKeepTheirLength) {
  struct Case {
    std::string line;
    ConversionOptions o;
    std::string expected;
  } cases[] = {
      {"", options(1, 12, ""), ""},            // looked up at 0 h, 0 deg; nothing to write
      {"ABCDE", options(1, 12, ""), "Pisce"},  // blank position: Pisces
      {"ABCDE", options(1, 3, ""), "Psc  "},
      {"ABCDE", options(2, 12, ""), "ABCDE"},  // ends before the field
      {"ABCDEFGHIJKLMN", options(2, 3, ""), "ABCDEFGHIJKLPs"},
      {"            ", options(1, 3, blanks12), "Psc         "},
      {"           ", options(1, 3, blanks12), "           "},  // 11 blanks: not a blank field
      {"NGC", options(1, 12, "NGC"), "Pis"},
      {"NG", options(1, 12, "NGC"), "NG"},                          // too short to hold the prefix
      {"M 42     ", options(1, 3, blanks12, "M "), "M 42     "},    // ends before the last three columns
      {"M 42      ", options(1, 3, blanks12, "M "), "M 42     P"},  // ends inside them
      {"M 42       ", options(1, 3, blanks12, "M "), "M 42     Ps"},
      {"M 42        ", options(1, 3, blanks12, "M "), "M 42     Psc"},
  };
  for (const Case& c : cases) EXPECT_EQ(update(c.line, c.o), c.expected) << "'" << c.line << "'";
}

TEST_F(NameField, PositionsNoRowClaimsWriteBlanks) {
  const std::string vega = catalogLine({""}, "18.6000", "38.7000");
  const std::string pole = catalogLine({"pole"}, "3.0000", "90.0000");
  EXPECT_EQ(update(vega, options(1, 12, "")).substr(0, 12), "Lyra        ");
  EXPECT_EQ(update(pole, options(1, 12, "")).substr(0, 12), blanks12);
  for (const auto& [ra, dec] : {std::pair{"24.0000", "10.0000"}, {"-0.5000", "10.0000"}, {"3.0000", "-90.00001"}}) {
    update(vega, options(1, 12, ""));  // an earlier match
    const std::string nowhere = catalogLine({"x"}, ra, dec);
    EXPECT_EQ(update(nowhere, options(1, 12, "")).substr(0, 12), blanks12) << ra << " " << dec;
    EXPECT_EQ(update(nowhere, options(1, 3, "")).substr(0, 12), blanks12) << ra << " " << dec;
  }
}

TEST_F(NameField, NoLookupUnlessTheFieldIsWritten) {
  // A position too large for 32 bits fails only where the field is written.
  const std::string huge = catalogLine({"", "Named"}, "1E39", "0");
  EXPECT_EQ(update(huge, options(2, 12, blanks12)), huge);
  try {
    update(huge, options(1, 12, blanks12));
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, failure::overflow);
  }
}

}  // namespace
}  // namespace skymarks
