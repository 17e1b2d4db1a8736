// SPDX-License-Identifier: MIT
#include "constellation/lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "failure.h"
#include "loaded_table.h"

namespace skymarks {
namespace {

constexpr const char* blanks = "   ,            ";
constexpr const char* pisces = "Psc,Pisces      ";
constexpr const char* ursaMinor = "UMi,UrsaMinor   ";
constexpr const char* cepheus = "Cep,Cepheus     ";
constexpr const char* octans = "Oct,Octans      ";

// A catalog line of 100 characters with the texts `ra` from column 60 and
// `dec` from column 70 (a text of 10 characters reaches into the next column).
Text catalogLine(const std::string& ra, const std::string& dec) {
  Text line = "NGC 224     M 31" + Text(84, ' ');
  overlayText(line, 60, textLength(ra), ra);
  overlayText(line, 70, textLength(dec), dec);
  return line;
}

const ConstellationLookup& plainLookup() {
  static const ConstellationLookup lookup = makeConstellationLookup(loadedTable(), boundaryEquinox());
  return lookup;
}

// The answer as the row writes it: "Abb,Name        ".
std::string matchOf(const Constellation& found) {
  EXPECT_EQ(found.abbreviation.size(), 3u);
  EXPECT_EQ(found.name.size(), 12u);
  return std::string(found.abbreviation) + "," + std::string(found.name);
}

std::string matchFor(TextView line, const ConstellationLookup& lookup = plainLookup()) {
  return matchOf(lookUpConstellation(lookup, line));
}

TEST(ConstellationLookup, PositionsAtAndBesideLimits) {
  const struct {
    const char* ra;
    const char* dec;
    const char* match;
  } cases[] = {
      // 32-bit rounding decides at the limit "137.5000" (9.16666698455810546875 h).
      {"9.1666666", "75", "Dra,Draco       "},
      {"9.1666665", "75", "Cam,Camelopardal"},
      // Lower declination limits are inclusive.
      {"5", "88", ursaMinor},
      {"5", "87.99999", cepheus},
      // Lower right-ascension limits are inclusive, upper ones exclusive.
      {"8", "86.5", ursaMinor},
      {"7.9999", "86.5", cepheus},
      {"0", "86.5", cepheus},
      {"-0", "86.5", cepheus},
      {"-0.0", "-0", pisces},
      // Row 1 claims declination 90 and above.
      {"0", "90", blanks},
      {"23.999999", "90", blanks},
      {"12", "90.00001", blanks},
      {"12", "1E30", blanks},
      {"0", "89.99999", ursaMinor},
      {"12", "89.99999", ursaMinor},
      {"23.999999", "89.99999", ursaMinor},
      // Row 358 claims declination -90 at every right ascension.
      {"0", "-90", octans},
      {"12", "-90", octans},
      {"23.999999", "-90", octans},
      // The numbers are read from their 9 columns only: "9" in column 69 and
      // "5" in column 79 are not part of them.
      {"        89", "86.5", ursaMinor},
      {"5", "       885", ursaMinor},
  };
  for (const auto& c : cases) EXPECT_EQ(matchFor(catalogLine(c.ra, c.dec)), c.match) << c.ra << " " << c.dec;
}

// With a precession set, each position is brought to B1875.0 first; off the
// sphere's ranges a position is looked up as it stands.
TEST(ConstellationLookup, PrecessedPositions) {
  const struct {
    const char* ra;
    const char* dec;
    const char* asItStands;
    const char* precessed;
  } cases[] = {
      // J2000.0 positions: alpha Centauri, M 104, M 3, M 7, M 16.
      {"14.660136", "-60.83400", "Cir,Circinus    ", "Cen,Centaurus   "},
      {"12.666508", "-11.62306", "Crv,Corvus      ", "Vir,Virgo       "},
      {"13.703228", "28.377278", "Boo,Bootes      ", "CVn,CanesVenatic"},
      {"17.897556", "-34.79278", "Sgr,Sagittarius ", "Sco,Scorpius    "},
      {"18.313333", "-13.81667", "Sct,Scutum      ", "Ser,Serpens     "},
      // The J2000.0 north pole lies in the Little Bear, not at row 1.
      {"0", "90", blanks, ursaMinor},
      {"24", "10", blanks, blanks},
      {"-1", "10", blanks, blanks},
      {"5", "-90.00001", blanks, blanks},
      {"", "", pisces, "Psc,Pisces      "},
  };
  const ConstellationLookup asItStands = makeConstellationLookup(loadedTable(), *parseEquinox("B1875"));
  const ConstellationLookup precessed = makeConstellationLookup(loadedTable(), *parseEquinox("J2000"));
  for (const auto& c : cases) {
    EXPECT_EQ(matchFor(catalogLine(c.ra, c.dec), asItStands), c.asItStands) << c.ra << " " << c.dec;
    EXPECT_EQ(matchFor(catalogLine(c.ra, c.dec), precessed), c.precessed) << c.ra << " " << c.dec;
  }
  // A position too large for 32 bits fails as it does without precession.
  EXPECT_THROW(lookUpConstellation(precessed, catalogLine("1E39", "0")), Failure);
}

TEST(ConstellationLookup, LineWithoutPositionIsLookedUpAtZeroZero) {
  const Text lines[] = {
      catalogLine("", ""), catalogLine("abc", "+-5"),
      "NGC 224     M 31",    // ends before column 60
      Text(59, ' ') + "12",  // ends before column 70, RA 12 ...
  };
  EXPECT_EQ(matchFor(lines[0]), pisces);
  EXPECT_EQ(matchFor(lines[1]), pisces);
  EXPECT_EQ(matchFor(lines[2]), pisces);
  EXPECT_EQ(matchFor(lines[3]), "Vir,Virgo       ");  // ... at declination 0
  EXPECT_EQ(matchFor(Text(59, ' ') + "0"), pisces);
}

// No row claims these; the line gets blanks, never the constellation that an
// earlier line was given.
TEST(ConstellationLookup, UnclaimedPositionGivesBlanksAfterAnEarlierMatch) {
  const struct {
    const char* ra;
    const char* dec;
  } unclaimed[] = {
      {"24", "0"},    {"24.000001", "50"}, {"1E38", "0"},       {"-0.00001", "0"},
      {"-12", "-45"}, {"-1E38", "89"},     {"12", "-90.00001"}, {"0", "-1E38"},
  };
  for (const auto& u : unclaimed) {
    const ConstellationLookup lookup = makeConstellationLookup(loadedTable(), boundaryEquinox());
    EXPECT_EQ(matchFor(catalogLine(u.ra, u.dec), lookup), blanks) << u.ra << " " << u.dec << " as the first lookup";
    ASSERT_EQ(matchFor(catalogLine("9.1666666", "75"), lookup), "Dra,Draco       ");
    EXPECT_EQ(matchFor(catalogLine(u.ra, u.dec), lookup), blanks) << u.ra << " " << u.dec << " after a match";
  }
}

// The failure leaves the lookup as it was: the next line is looked up as
// before.
TEST(ConstellationLookup, PositionTooLargeForASingleFailsWithSix) {
  const struct {
    const char* ra;
    const char* dec;
  } tooLarge[] = {{"1E39", "0"}, {"-1E39", "0"}, {"12", "1E39"}, {"12", "-3.5E38"}};
  for (const auto& t : tooLarge) {
    const ConstellationLookup lookup = makeConstellationLookup(loadedTable(), boundaryEquinox());
    EXPECT_EQ(matchFor(catalogLine("5", "88"), lookup), ursaMinor);
    try {
      lookUpConstellation(lookup, catalogLine(t.ra, t.dec));
      ADD_FAILURE() << t.ra << " " << t.dec << " did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number, 6) << t.ra << " " << t.dec;
    }
    EXPECT_EQ(matchFor(catalogLine("5", "88"), lookup), ursaMinor) << t.ra << " " << t.dec;
  }
}

}  // namespace
}  // namespace skymarks
