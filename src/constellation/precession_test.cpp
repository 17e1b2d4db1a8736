// SPDX-License-Identifier: MIT
#include "constellation/precession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "constellation/equinox.h"

namespace skymarks {
namespace {

double dateOf(const char* equinox) { return julianDate(*parseEquinox(equinox)); }

const double j2000 = 2451545.0;
const double b1875 = 2405889.258550475;

RotationMatrix transposed(const RotationMatrix& m) {
  RotationMatrix t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

TEST(Precession, MatrixFromJ2000ToB1875AsErfaGivesIt) {
  // ERFA's pmat76 at B1875.0 (2400000.5 + 5888.758550475).
  const RotationMatrix erfa = {{
      {0.99953587294187074, 0.027936937766810246, 0.012147683340704164},
      {-0.027936938209873929, 0.99960967316729477, -0.00016968745307179738},
      {-0.012147682321757357, -0.00016976038234896542, 0.99992619977457453},
  }};
  const RotationMatrix m = precessionMatrix(j2000, b1875);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], erfa[i][j], 1e-14) << i << j;
}

TEST(Precession, AnglesBetweenArbitraryEpochsAsErfaGivesThem) {
  // ERFA's prec76: zeta, z, theta in radians.
  const struct {
    double from, to, zeta, z, theta;
  } cases[] = {
      {dateOf("B1950"), b1875, -0.0083821405680704342, -0.0083799796121046041, -0.0072903531578734889},
      {j2000, b1875, -0.013973804069294377, -0.013967800514692151, -0.012149167312118354},
  };
  for (const auto& c : cases) {
    const PrecessionAngles a = precessionAngles(c.from, c.to);
    EXPECT_NEAR(a.zeta, c.zeta, 1e-15);
    EXPECT_NEAR(a.z, c.z, 1e-15);
    EXPECT_NEAR(a.theta, c.theta, 1e-15);
  }
}

TEST(Precession, TheMatrixIsARotationAndTheWayBackItsInverse) {
  const double epochs[][2] = {{j2000, b1875}, {dateOf("B1000"), dateOf("J3000")}, {dateOf("J2050"), b1875}};
  for (const auto& pair : epochs) {
    const RotationMatrix there = precessionMatrix(pair[0], pair[1]);
    const RotationMatrix back = precessionMatrix(pair[1], pair[0]);
    const RotationMatrix inverse = transposed(there);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double dot = 0;
        for (int k = 0; k < 3; ++k) dot += there[i][k] * there[j][k];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-15);
        // Lieske's angles for the reverse interval give the inverse rotation
        // up to terms of t^4 and T t^3 that the polynomials leave out.
        EXPECT_NEAR(back[i][j], inverse[i][j], 1e-9) << pair[0] << " " << pair[1];
      }
  }
  const RotationMatrix none = precessionMatrix(j2000, j2000);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(none[i][j], i == j ? 1.0 : 0.0);
}

// The rotation as the textbook writes it, with the library's functions.
DoublePosition rotateWithLibrary(const RotationMatrix& m, DoublePosition p) {
  const double ra = p.ra * std::numbers::pi / 12, dec = p.dec * std::numbers::pi / 180;
  const double v[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  double hours = std::atan2(r[1], r[0]) * 12 / std::numbers::pi;
  if (hours < 0) hours += 24;
  return {hours, std::atan2(r[2], std::hypot(r[0], r[1])) * 180 / std::numbers::pi};
}

// The angle between two positions, in radians.
double apart(DoublePosition a, DoublePosition b) {
  const double ra1 = a.ra * std::numbers::pi / 12, dec1 = a.dec * std::numbers::pi / 180;
  const double ra2 = b.ra * std::numbers::pi / 12, dec2 = b.dec * std::numbers::pi / 180;
  const double x = std::cos(dec1) * std::cos(ra1) - std::cos(dec2) * std::cos(ra2);
  const double y = std::cos(dec1) * std::sin(ra1) - std::cos(dec2) * std::sin(ra2);
  const double z = std::sin(dec1) - std::sin(dec2);
  return 2 * std::asin(std::sqrt(x * x + y * y + z * z) / 2);
}

TEST(Precession, RotationAgreesWithTheLibraryFunctionsEverywhere) {
  // A grid over every quadrant and both sides of the steps of 3/16 hour and
  // 45/16 degree that the sines and cosines start from, near the poles and
  // at them, for a small rotation and a large one.
  const RotationMatrix rotations[] = {precessionMatrix(j2000, b1875),
                                      precessionMatrix(dateOf("J1000"), dateOf("J3000"))};
  for (const RotationMatrix& m : rotations) {
    double worst = 0;
    for (int i = 0; i < 24 * 32; ++i)
      for (int j = -128; j <= 128; ++j)
        for (const float nudge : {0.0f, 1e-3f, -1e-3f}) {
          const float ra = std::fmod(static_cast<float>(i) * (3.0f / 32) + 24.0f + nudge, 24.0f);
          const float dec = std::fmax(-90.0f, std::fmin(90.0f, static_cast<float>(j) * (45.0f / 64) + nudge));
          const DoublePosition got = rotatePosition(m, {ra, dec});
          const DoublePosition want = rotateWithLibrary(m, {ra, dec});
          ASSERT_GE(got.ra, 0.0);
          ASSERT_LE(got.ra, 24.0);
          worst = std::fmax(worst, apart(got, want));
        }
    EXPECT_LT(worst, 1e-14);
  }
}

TEST(Precession, PositionsComeBackIntoTheirRanges) {
  const RotationMatrix toB1875 = precessionMatrix(j2000, b1875);
  // The J2000.0 pole and the equinox, and points just either side of RA 0.
  const struct {
    float ra, dec;
  } cases[] = {{0.0f, 90.0f}, {12.0f, 90.0f}, {0.0f, -90.0f}, {0.0f, 0.0f}, {-0.0f, 0.0f},
               {23.99999f, 0.0f}, {0.00001f, 0.0f}, {0.05f, -10.0f}, {23.9f, 89.99f}, {6.0f, 66.56f}};
  for (const auto& c : cases) {
    const SinglePosition p = precessPosition(toB1875, {c.ra, c.dec});
    EXPECT_GE(p.ra, 0.0f) << c.ra << " " << c.dec;
    EXPECT_LT(p.ra, 24.0f) << c.ra << " " << c.dec;
    EXPECT_GE(p.dec, -90.0f);
    EXPECT_LE(p.dec, 90.0f);
  }
  // The equinox of J2000.0 lies west of that of B1875.0 by about 6.7 minutes of RA.
  const SinglePosition equinox = precessPosition(toB1875, {0.0f, 0.0f});
  EXPECT_NEAR(equinox.ra, 24.0 - 0.1067, 0.001);
  EXPECT_NEAR(equinox.dec, -0.696, 0.001);
  // The J2000.0 pole lies 0.696 degrees from the B1875.0 pole, just west of
  // RA 0 (the third column of the matrix), whatever the RA it is given with.
  for (const float ra : {0.0f, 5.0f, 18.0f}) {
    const SinglePosition pole = precessPosition(toB1875, {ra, 90.0f});
    EXPECT_NEAR(pole.dec, 90.0 - 0.6961, 0.0002);
    EXPECT_NEAR(pole.ra, 23.9467, 0.0005);
  }
}

TEST(Precession, ARightAscensionThatRoundsTo24IsZero) {
  // Positions that the rotation brings within half a 32-bit step below 24 h:
  // the way back from B1875.0 of a point just west of its 0 h, rounded to 32
  // bits. Each lands within the step, and its 32-bit right ascension is 0.
  const RotationMatrix toB1875 = precessionMatrix(j2000, b1875);
  const RotationMatrix toJ2000 = transposed(toB1875);
  const double halfStep = std::ldexp(1.0, -20) / 2;  // the 32-bit step below 24 is 2^-20
  int landed = 0;
  for (double dec = -80; dec <= 80; dec += 0.5) {
    const DoublePosition start = rotatePosition(toJ2000, {24.0 - 1e-7, dec});
    const SinglePosition single{static_cast<float>(start.ra), static_cast<float>(start.dec)};
    const DoublePosition exact = rotatePosition(toB1875, {single.ra, single.dec});
    if (!(exact.ra < 24.0 && exact.ra > 24.0 - halfStep)) continue;
    ++landed;
    EXPECT_EQ(static_cast<float>(exact.ra), 24.0f);
    const SinglePosition p = precessPosition(toB1875, single);
    EXPECT_EQ(p.ra, 0.0f) << dec;
    EXPECT_FALSE(std::signbit(p.ra));
  }
  EXPECT_GT(landed, 100);
}

TEST(Precession, PositionsOffTheSphereAreLeftAsTheyAre) {
  const RotationMatrix toB1875 = precessionMatrix(j2000, b1875);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float ra, dec;
  } cases[] = {{24.0f, 10.0f}, {-0.001f, 10.0f}, {100.0f, 0.0f}, {5.0f, 90.00001f},
               {5.0f, -90.00001f}, {1e30f, 1e30f}, {-3.0f, -100.0f}};
  for (const auto& c : cases) {
    const SinglePosition p = precessPosition(toB1875, {c.ra, c.dec});
    EXPECT_EQ(p.ra, c.ra);
    EXPECT_EQ(p.dec, c.dec);
  }
  const SinglePosition p = precessPosition(toB1875, {nan, 10.0f});
  EXPECT_TRUE(std::isnan(p.ra));
  EXPECT_EQ(p.dec, 10.0f);
}

}  // namespace
}  // namespace skymarks
