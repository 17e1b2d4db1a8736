// SPDX-License-Identifier: MIT
#include "constellation/equinox.h"

#include <gtest/gtest.h>

namespace skymarks {
namespace {

// Checks the parsed parts and the rebuilt name. A missing fraction becomes ".0", while a given one
// is kept digit for digit, so "B3000.0000" keeps its four zeros. "1983." with twenty nines rounds
// to the year 1984.0 yet stays Besselian, because the choice is made on the text "1983".
TEST(Equinox, NamedFormsAndBareYears) {
  const struct {
    const char* text;
    bool besselian;
    double year;
    const char* name;
  } cases[] = {
      {"J2000", false, 2000.0, "J2000.0"},
      {"J2000.0", false, 2000.0, "J2000.0"},
      {"j2000", false, 2000.0, "J2000.0"},
      {"B1950", true, 1950.0, "B1950.0"},
      {"b1950.0", true, 1950.0, "B1950.0"},
      {"B1875", true, 1875.0, "B1875.0"},
      {"J2025.5", false, 2025.5, "J2025.5"},
      {"B1900.25", true, 1900.25, "B1900.25"},
      {"J1000", false, 1000.0, "J1000.0"},
      {"B3000.0000", true, 3000.0, "B3000.0000"},
      // The name is the text as given; the year the double nearest to it.
      {"J2000.0000000001", false, 2000.0000000001, "J2000.0000000001"},
      {"J1000.00000000000000000001", false, 1000.0, "J1000.00000000000000000001"},
      // A bare year is Besselian before 1984.0 and Julian from then on.
      {"1950", true, 1950.0, "B1950.0"},
      {"1983.9", true, 1983.9, "B1983.9"},
      {"1983.99999999999999999999", true, 1984.0, "B1983.99999999999999999999"},
      {"1984", false, 1984.0, "J1984.0"},
      {"1984.0", false, 1984.0, "J1984.0"},
      {"2000", false, 2000.0, "J2000.0"},
      {"1000", true, 1000.0, "B1000.0"},
      {"3000", false, 3000.0, "J3000.0"},
  };
  for (const auto& c : cases) {
    const std::optional<Equinox> equinox = parseEquinox(c.text);
    // Stops before the dereferences below, which need a value.
    ASSERT_TRUE(equinox.has_value()) << c.text;
    EXPECT_EQ(equinox->besselian, c.besselian) << c.text;
    EXPECT_EQ(equinox->year, c.year) << c.text;
    EXPECT_EQ(equinox->name, c.name) << c.text;
  }
}

// The parser removes at most one letter, then wants four digits and, if anything follows, a point
// and digits only. So "JJ2000" fails at its second J, and "J2000e0" at the e.
TEST(Equinox, TextsThatNameNoEquinox) {
  const char* const rejected[] = {
      "",
      "J",
      "B",
      "X1875",
      "K2000",
      "J200",
      "J20000",
      "2000J",
      "J2000.",
      "J.5",
      "J2000.0.0",
      "J2000,5",
      " J2000",
      "J2000 ",
      "+2000",
      "J+2000",
      "J-2000",
      "J2000e0",
      "JJ2000",
      "0999",
      "J0999.9",
      "B0999.99999",
      "3000.1",
      "J3000.000001",
      "B3001",
      "9999",
      "J2000.5x",
      "inf",
      "nan",
      "J1e3",
      // Outside 1000 to 3000 as written, though the double nearest is inside.
      "0999.9999999999999999",
      "J0999.99999999999999999999",
      "3000.00000000000000001",
      // More digits of fraction than the name shows.
      "J2000.000000000000000000001",
      "1983.999999999999999999999999",
  };
  for (const char* text : rejected) EXPECT_FALSE(parseEquinox(text).has_value()) << text;
}

// The test is on the kind and the year, not the name: "B1875.000000" passes, "J1875" fails by its
// kind alone. Texts added here must parse, as the results are dereferenced unchecked.
TEST(Equinox, OnlyB1875IsTheBoundaries) {
  for (const char* text : {"B1875", "b1875.0", "1875", "B1875.000000"})
    EXPECT_TRUE(isBoundaryEquinox(*parseEquinox(text))) << text;
  for (const char* text : {"J1875", "B1875.0000001", "B1874.9999", "J2000", "B1950"})
    EXPECT_FALSE(isBoundaryEquinox(*parseEquinox(text))) << text;
  EXPECT_TRUE(isBoundaryEquinox(boundaryEquinox()));
  EXPECT_EQ(boundaryEquinox().name, "B1875.0");
}

// B1875 lies 25 Besselian years before B1900: 25 x 365.242198781 = 9131.054969525 days, taken from
// 2415020.31352.
TEST(Equinox, JulianDates) {
  const struct {
    const char* text;
    double date;
  } cases[] = {
      {"J2000", 2451545.0},        {"J2100", 2488070.0},         {"J1000", 2086295.0},
      {"B1900", 2415020.31352},    {"B1875", 2405889.258550475},  // ERFA's epb2jd(1875.0): 2400000.5 + 5888.758550475
      {"B1950", 2433282.42345905},
  };
  // Doubles of this size are about 5e-10 apart, so 1e-8 day allows for rounding in the product and
  // sum but is still under a millisecond.
  for (const auto& c : cases) EXPECT_NEAR(julianDate(*parseEquinox(c.text)), c.date, 1e-8) << c.text;
}

}  // namespace
}  // namespace skymarks
