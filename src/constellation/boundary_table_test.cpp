// SPDX-License-Identifier: MIT
#include "constellation/boundary_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "constellation/boundary_search.h"
#include "loaded_table.h"

namespace skymarks {
namespace {

// Cuts a field out of a row as plain text. `start` counts columns from 1, as the layout constants
// do: field(2, 11, 8) covers columns 11 to 18 and gives "360.0000". Blanks inside the field are
// kept, so callers that compare numbers as text trim them first.
std::string field(int index, int start, int length) {
  return std::string(sliceText(boundaryRow(loadedTable(), index), start, length));
}

// Strips leading blanks only. A blank after a number stays and fails the digit check in
// isFourDecimalNumber, which is how left-aligned numbers are caught. An all-blank field becomes
// empty.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// A number of rows 2 to 358: digits without leading zeros ("-1.7500", never
// "-01.7500"), a point and four decimals, a minus sign at most, right-aligned
// in its field.
bool isFourDecimalNumber(const std::string& text) {
  std::string number = trimmed(text);
  if (number.empty()) return false;
  // Only one sign goes; a second one would fail the digit loop below.
  if (number[0] == '-') number.erase(0, 1);
  const auto point = number.find('.');
  // The size less the point's position counts the point and the decimals, so four decimals give 5:
  // "1.7500" has 6 characters and its point at 1. A number without a whole part (".7500") is
  // refused too.
  if (point == std::string::npos || point == 0 || number.size() - point != 5) return false;
  // A leading zero may only be the whole part itself: "0.0000" has its point at 1 and passes,
  // "01.7500" has it at 2 and fails.
  if (number[0] == '0' && point != 1) return false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (i != point && (number[i] < '0' || number[i] > '9')) return false;
  }
  return true;
}

// Compares all 44 characters, padding blanks included, so a number shifted within its field fails
// even though its value is unchanged. Row 1 is the odd one, with whole numbers and a blank
// abbreviation and name.
TEST(BoundaryTable, QuotedRowsReadExactly) {
  const struct {
    int index;
    const char* row;
  } quoted[] = {
      {1, "   0     ,     360,      90,   ,            "},   {2, "   0.0000,360.0000, 88.0000,UMi,UrsaMinor   "},
      {3, " 120.0000,217.5000, 86.5000,UMi,UrsaMinor   "},   {4, " 315.0000,345.0000, 86.1667,UMi,UrsaMinor   "},
      {5, " 270.0000,315.0000, 86.0000,UMi,UrsaMinor   "},   {6, "   0.0000,120.0000, 85.0000,Cep,Cepheus     "},
      {7, " 137.5000,160.0000, 82.0000,Cam,Camelopardal"},   {16, " 119.5000,137.5000, 73.5000,Cam,Camelopardal"},
      {17, " 137.5000,170.0000, 73.5000,Dra,Draco       "},  {30, " 308.0500,309.0000, 60.9167,Cep,Cepheus     "},
      {34, " 300.0000,308.0500, 59.5000,Cep,Cepheus     "},  {175, " 273.7500,279.9333,  6.2500,Oph,Ophiuchus   "},
      {176, " 279.9333,283.0000,  6.2500,Aql,Aquila      "}, {207, "   0.0000,  5.0000, -7.0000,Psc,Pisces      "},
      {214, "  87.5000,121.2500,-11.0000,Mon,Monoceros   "}, {215, "  73.7500, 76.2500,-11.0000,Eri,Eridanus    "},
      {216, "  76.2500, 87.5000,-11.0000,Ori,Orion       "}, {354, "   0.0000, 52.5000,-82.5000,Hyi,Hydrus      "},
      {355, " 115.0000,205.0000,-82.5000,Cha,Chamaeleon  "}, {356, " 205.0000,270.0000,-82.5000,Aps,Apus        "},
      {357, "  52.5000,115.0000,-85.0000,Men,Mensa       "}, {358, "   0.0000,360.0000,-90.0000,Oct,Octans      "},
  };
  for (const auto& q : quoted) EXPECT_EQ(boundaryRow(loadedTable(), q.index), q.row) << "row " << q.index;
}

TEST(BoundaryTable, EveryRowHasTheFixedLayout) {
  for (int i = 1; i <= boundaryRowCount; ++i) {
    const BoundaryRow& row = boundaryRow(loadedTable(), i);
    // Has to stop the test on failure: the column checks below index into the row and need its
    // full length.
    ASSERT_EQ(row.size(), 44u) << "row " << i;
    EXPECT_EQ(row[0], ' ') << "row " << i;
    for (const int column : {10, 19, 28, 32}) EXPECT_EQ(row[static_cast<std::size_t>(column - 1)], ',') << "row " << i;
    // Row 1 writes its limits as 0, 360 and 90, without decimals, and its declination lies above
    // the 88 allowed below.
    if (i == 1) continue;
    const std::pair<int, int> numberFields[] = {{2, 8}, {11, 8}, {20, 8}};
    for (const auto& [start, length] : numberFields)
      EXPECT_TRUE(isFourDecimalNumber(field(i, start, length))) << "row " << i << ": " << row;
    const double raLow = std::stod(field(i, 2, 8));
    const double raHigh = std::stod(field(i, 11, 8));
    const double dec = std::stod(field(i, 20, 8));
    // The lower limit must be strictly less than the upper, so no strip is empty or wraps through
    // 360 degrees. A region on both sides of 0 hours needs a row for each side.
    EXPECT_TRUE(0 <= raLow && raLow < raHigh && raHigh <= 360) << "row " << i << ": " << row;
    EXPECT_TRUE(-90 <= dec && dec <= 88) << "row " << i << ": " << row;
  }
}

// Compares each row with the one above, row 2 with row 1 included. The distinct values are counted
// from row 2 on, both as texts and as singles: 200 of each means that no two texts round to the
// same single.
TEST(BoundaryTable, DeclinationLimitsNeverIncreaseAndTwoHundredDiffer) {
  std::set<std::string> distinct;
  std::set<float> distinctSingles;
  const TableLimits limits = tableLimits(loadedTable());
  for (int i = 2; i <= boundaryRowCount; ++i) {
    EXPECT_LE(limits[static_cast<std::size_t>(i - 1)].decLow, limits[static_cast<std::size_t>(i - 2)].decLow)
        << "row " << i;
    distinct.insert(field(i, 20, 8));
    distinctSingles.insert(limits[static_cast<std::size_t>(i - 1)].decLow);
  }
  EXPECT_EQ(distinct.size(), 200u);
  EXPECT_EQ(distinctSingles.size(), 200u);
}

// Shows that the order of rows within one declination can't change which of them claims a
// position. The inner loop stops at the first different limit, so it meets every row of a
// declination only because the limits never increase. Strips may touch, since rowClaims leaves the
// upper limit out: rows 355 and 356 meet at 205 degrees.
TEST(BoundaryTable, RowsOfOneDeclinationNeverOverlap) {
  const TableLimits limits = tableLimits(loadedTable());
  for (std::size_t a = 1; a < limits.size(); ++a) {
    for (std::size_t b = a + 1; b < limits.size() && limits[b].decLow == limits[a].decLow; ++b) {
      EXPECT_TRUE(limits[a].raHigh <= limits[b].raLow || limits[b].raHigh <= limits[a].raLow)
          << "rows " << a + 1 << " and " << b + 1;
    }
  }
}

TEST(BoundaryTable, AbbreviationsAndNamesPairAsListed) {
  const std::map<std::string, std::string> pairing = {
      {"And", "Andromeda"},    {"Ant", "Antlia"},       {"Aps", "Apus"},         {"Aql", "Aquila"},
      {"Aqr", "Aquarius"},     {"Ara", "Ara"},          {"Ari", "Aries"},        {"Aur", "Auriga"},
      {"Boo", "Bootes"},       {"Cae", "Caelum"},       {"Cam", "Camelopardal"}, {"Cap", "Capricornus"},
      {"Car", "Carina"},       {"Cas", "Cassiopeia"},   {"Cen", "Centaurus"},    {"Cep", "Cepheus"},
      {"Cet", "Cetus"},        {"Cha", "Chamaeleon"},   {"Cir", "Circinus"},     {"CMa", "CanisMajor"},
      {"CMi", "CanisMinor"},   {"Cnc", "Cancer"},       {"Col", "Columba"},      {"Com", "ComaBerenice"},
      {"CrA", "CoronaAustra"}, {"CrB", "CoronaBoreal"}, {"Crt", "Crater"},       {"Cru", "Crux"},
      {"Crv", "Corvus"},       {"CVn", "CanesVenatic"}, {"Cyg", "Cygnus"},       {"Del", "Delphinus"},
      {"Dor", "Dorado"},       {"Dra", "Draco"},        {"Equ", "Equuleus"},     {"Eri", "Eridanus"},
      {"For", "Fornax"},       {"Gem", "Gemini"},       {"Gru", "Grus"},         {"Her", "Hercules"},
      {"Hor", "Horologium"},   {"Hya", "Hydra"},        {"Hyi", "Hydrus"},       {"Ind", "Indus"},
      {"Lac", "Lacerta"},      {"Leo", "Leo"},          {"Lep", "Lepus"},        {"Lib", "Libra"},
      {"LMi", "LeoMinor"},     {"Lup", "Lupus"},        {"Lyn", "Lynx"},         {"Lyr", "Lyra"},
      {"Men", "Mensa"},        {"Mic", "Microscopium"}, {"Mon", "Monoceros"},    {"Mus", "Musca"},
      {"Nor", "Norma"},        {"Oct", "Octans"},       {"Oph", "Ophiuchus"},    {"Ori", "Orion"},
      {"Pav", "Pavo"},         {"Peg", "Pegasus"},      {"Per", "Perseus"},      {"Phe", "Phoenix"},
      {"Pic", "Pictor"},       {"Psc", "Pisces"},       {"PsA", "PiscisAustri"}, {"Pup", "Puppis"},
      {"Pyx", "Pyxis"},        {"Ret", "Reticulum"},    {"Scl", "Sculptor"},     {"Sco", "Scorpius"},
      {"Sct", "Scutum"},       {"Ser", "Serpens"},      {"Sex", "Sextans"},      {"Sge", "Sagitta"},
      {"Sgr", "Sagittarius"},  {"Tau", "Taurus"},       {"Tel", "Telescopium"},  {"TrA", "TriangulumAu"},
      {"Tri", "Triangulum"},   {"Tuc", "Tucana"},       {"UMa", "UrsaMajor"},    {"UMi", "UrsaMinor"},
      {"Vel", "Vela"},         {"Vir", "Virgo"},        {"Vol", "Volans"},       {"Vul", "Vulpecula"},
  };
  // A map drops a repeated key, so this also catches an abbreviation listed twice above.
  ASSERT_EQ(pairing.size(), 88u);
  std::map<std::string, std::set<std::string>> namesOf;
  std::map<std::string, int> rowsOf;
  for (int i = 2; i <= boundaryRowCount; ++i) {
    // Collecting names in a set makes a second spelling for one abbreviation show up as a second
    // element, which the comparison with a one-name set below rejects.
    namesOf[field(i, 29, 3)].insert(field(i, 33, 12));
    ++rowsOf[field(i, 29, 3)];
  }
  // Together with the lookup of each abbreviation in the list, equal counts mean that every listed
  // constellation has a row.
  EXPECT_EQ(namesOf.size(), 88u);
  for (const auto& [abbreviation, names] : namesOf) {
    ASSERT_EQ(pairing.count(abbreviation), 1u) << abbreviation;
    std::string padded = pairing.at(abbreviation);
    // The name field is blank-filled to 12 characters, so "Ara" is compared with nine blanks after
    // it.
    padded.resize(12, ' ');
    EXPECT_EQ(names, std::set<std::string>{padded}) << abbreviation;
    EXPECT_TRUE(rowsOf[abbreviation] >= 1 && rowsOf[abbreviation] <= 14) << abbreviation;
  }
  EXPECT_EQ(rowsOf["Cep"], 14);
  EXPECT_EQ(rowsOf["Dra"], 14);
}

// A degree of right ascension is 4 minutes of time, so a quarter minute is 1/16 degree and a limit
// on the grid times 16 is whole: 137.5 gives 2200, while 308.05 gives 4928.8. With four decimals
// the smallest miss is 0.0016, far above the tolerance.
TEST(BoundaryTable, OnlyTwoLimitsLieOffTheQuarterMinuteGrid) {
  std::map<std::string, std::set<int>> offGrid;
  for (int i = 2; i <= boundaryRowCount; ++i) {
    for (const int start : {2, 11}) {
      const std::string text = field(i, start, 8);
      const double sixteenths = std::stod(text) * 16;
      if (std::fabs(sixteenths - std::round(sixteenths)) > 1e-6) offGrid[trimmed(text)].insert(i);
    }
  }
  // Each value occurs in two rows, as the upper limit of one strip and the lower limit of its
  // neighbour.
  const std::map<std::string, std::set<int>> expected = {{"279.9333", {175, 176}}, {"308.0500", {30, 34}}};
  EXPECT_EQ(offGrid, expected);
}

// The limits the lookup compares with: the nearest single to the degrees of
// the text, divided by 15 and rounded once (worked out here in double, which
// holds the quotient exactly enough never to round twice).
TEST(BoundaryTable, LimitsAreTheSinglesOfTheirTexts) {
  const TableLimits limits = tableLimits(loadedTable());
  for (int i = 1; i <= boundaryRowCount; ++i) {
    const RowLimits& row = limits[static_cast<std::size_t>(i - 1)];
    const auto hours = [&](int start) {
      // The text is rounded to a single before the division, as the limits are defined; dividing
      // the double value of the text instead could end on a neighbouring single.
      return static_cast<float>(static_cast<double>(std::stof(field(i, start, 8))) / 15.0);
    };
    // Exact equality is meant here: a limit one single off would hand a position on the boundary
    // to another row.
    EXPECT_EQ(row.raLow, hours(2)) << "row " << i;
    EXPECT_EQ(row.raHigh, hours(11)) << "row " << i;
    EXPECT_EQ(row.decLow, std::stof(field(i, 20, 8))) << "row " << i;
  }
  // "137.5000" is 9.16666698455810546875 hours (row 16's upper and row 17's lower limit).
  EXPECT_EQ(limits[15].raHigh, 9.16666698455810546875f);
  // Both rows must hold the same single. A position exactly there fails row 16's raHigh > ra and
  // passes row 17's raLow <= ra, leaving neither a gap nor an overlap.
  EXPECT_EQ(limits[16].raLow, 9.16666698455810546875f);
}

}  // namespace
}  // namespace skymarks
