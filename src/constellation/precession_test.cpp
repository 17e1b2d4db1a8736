// SPDX-License-Identifier: MIT
#include "constellation/precession.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "constellation/equinox.h"
#include "splitmix.h"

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

// The exact rotation of a position by `m`, as far as long double carries it
// (64 bits where it is the extended format, 113 where it is quadruple, and
// where it is only double the test's bound still holds with room to spare):
// the unit vector of the position rotated, then taken apart.
using Vector = std::array<long double, 3>;

constexpr long double piLong = 3.141592653589793238462643383279502884L;

Vector unitVector(long double hours, long double degrees) {
  const long double ra = hours * (piLong / 12), dec = degrees * (piLong / 180);
  return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

Vector rotatedExactly(const RotationMatrix& m, float ra, float dec) {
  const Vector v = unitVector(ra, dec);
  Vector r{};
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<long double>(m[i][0]) * v[0] + static_cast<long double>(m[i][1]) * v[1] +
           static_cast<long double>(m[i][2]) * v[2];
  return r;
}

// The angle in radians between `got` and the direction of `want` (a unit
// vector), from their cross product and dot product: as accurate for small
// angles as for large ones.
double apart(DoublePosition got, const Vector& want) {
  const Vector g = unitVector(got.ra, got.dec);
  const long double x = want[1] * g[2] - want[2] * g[1];
  const long double y = want[2] * g[0] - want[0] * g[2];
  const long double z = want[0] * g[1] - want[1] * g[0];
  return static_cast<double>(std::atan2(std::sqrt(x * x + y * y + z * z),
                                        want[0] * g[0] + want[1] * g[1] + want[2] * g[2]));
}

// The rotation lands within 2e-15 rad of the exact one: its sines, cosines and
// arctangents add up to about 1.4e-15 at worst. An arctangent that takes its
// sixteenth from below instead of the nearest one leaves out terms of 5e-15,
// and a series cut one term short more.
TEST(Precession, RotationIsWithin2e15RadOfTheExactOneEverywhere) {
  constexpr double bound = 2e-15;
  const RotationMatrix rotations[] = {precessionMatrix(j2000, b1875),
                                      precessionMatrix(dateOf("J1000"), dateOf("J3000"))};
  for (const RotationMatrix& m : rotations) {
    double worst = 0;
    float worstRa = 0, worstDec = 0;
    const auto check = [&](float ra, float dec) {
      const DoublePosition got = rotatePosition(m, {ra, dec});
      ASSERT_GE(got.ra, 0.0);
      ASSERT_LE(got.ra, 24.0);
      const double error = apart(got, rotatedExactly(m, ra, dec));
      if (error > worst) worst = error, worstRa = ra, worstDec = dec;
    };
    // A grid over every quadrant and both sides of the steps of 3/16 hour and
    // 45/16 degree that the sines and cosines start from, near the poles and
    // at them.
    for (int i = 0; i < 24 * 32; ++i)
      for (int j = -128; j <= 128; ++j)
        for (const float nudge : {0.0f, 1e-3f, -1e-3f}) {
          check(std::fmod(static_cast<float>(i) * (3.0f / 32) + 24.0f + nudge, 24.0f),
                std::fmax(-90.0f, std::fmin(90.0f, static_cast<float>(j) * (45.0f / 64) + nudge)));
        }
    // And positions at random, uniform on the sphere.
    Random random{2015};
    for (int n = 0; n < 100000; ++n) {
      const double u = static_cast<double>(random.next() >> 11) * 0x1p-53;
      const double v = static_cast<double>(random.next() >> 11) * 0x1p-53;
      const float ra = static_cast<float>(24 * u);
      check(ra < 24.0f ? ra : 0.0f, static_cast<float>(std::asin(2 * v - 1) * (180 / std::numbers::pi)));
    }
    EXPECT_LT(worst, bound) << "at " << worstRa << " h, " << worstDec << " deg";
  }
}

TEST(Precession, PositionsComeBackIntoTheirRanges) {
  const RotationMatrix toB1875 = precessionMatrix(j2000, b1875);
  // The J2000.0 pole and the equinox, and points just either side of RA 0.
  const struct {
    float ra, dec;
  } cases[] = {{0.0f, 90.0f},     {12.0f, 90.0f},   {0.0f, -90.0f},  {0.0f, 0.0f},    {-0.0f, 0.0f},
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
  } cases[] = {{24.0f, 10.0f},     {-0.001f, 10.0f}, {100.0f, 0.0f},  {5.0f, 90.00001f},
               {5.0f, -90.00001f}, {1e30f, 1e30f},   {-3.0f, -100.0f}};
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
