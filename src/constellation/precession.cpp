// SPDX-License-Identifier: MIT
#include "constellation/precession.h"

#include <array>
#include <cmath>
#include <numbers>

namespace skymarks {

namespace {

constexpr double julianCentury = 36525.0;
constexpr double j2000 = 2451545.0;
constexpr double radiansPerArcsecond = std::numbers::pi / (180.0 * 3600.0);
constexpr double radiansPerHour = std::numbers::pi / 12.0;
constexpr double radiansPerDegree = std::numbers::pi / 180.0;
constexpr double hoursPerRadian = 12.0 / std::numbers::pi;
constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

RotationMatrix multiply(const RotationMatrix& a, const RotationMatrix& b) {
  RotationMatrix product{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) product[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return product;
}

// The rotation of the axes by `angle` about the z axis (R3) and the y axis (R2).
RotationMatrix aboutZ(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

RotationMatrix aboutY(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}

// The sine and the cosine of the 128 angles k x pi / 64.
struct SineCosineTable {
  std::array<double, 128> sine;
  std::array<double, 128> cosine;
};

const SineCosineTable sixtyFourths = [] {
  SineCosineTable table{};
  for (int k = 0; k < 128; ++k) {
    table.sine[k] = std::sin(k * (std::numbers::pi / 64));
    table.cosine[k] = std::cos(k * (std::numbers::pi / 64));
  }
  return table;
}();

struct SineCosine {
  double sine;
  double cosine;
};

// The sine and the cosine of an angle of `units` (hours or degrees) where
// pi / 64 is `step` units (3/16 hour, 45/16 degree): the nearest multiple k
// of the step comes off exactly (for a 32-bit value widened to double), and
// the rest r, within half a step (0.0246 rad), is added by the series of
// sine and cosine to r^7 and r^6 (the first terms left out are below 1e-17):
// sin(k + r) = sin k cos r + cos k sin r. Faster than the library's sincos
// and as accurate here: with atanOfRatio below, rotatePosition takes 23 ns
// against 38 with the library's sin, cos, atan2 and asin (bench/precession_bench,
// x86-64, Release, January 2027), 15 ns a line of a catalog precessed with
// --equinox, whose write costs 600 to 900 ns in the dialog's run.
SineCosine sineCosine(double units, double step, double radiansPerUnit) {
  const double steps = std::nearbyint(units * (1 / step));              // a reciprocal known when compiled
  if (!(std::fabs(steps) < 1e15)) return {std::nan(""), std::nan("")};  // no angle: not a number, or too large
  const double r = (units - steps * step) * radiansPerUnit;
  const double r2 = r * r;
  const double sinR = r + r * r2 * (-1.0 / 6 + r2 * (1.0 / 120 - r2 * (1.0 / 5040)));
  const double cosRMinus1 = r2 * (-0.5 + r2 * (1.0 / 24 - r2 * (1.0 / 720)));
  const int k = static_cast<int>(static_cast<long long>(steps) & 127);
  const double sinK = sixtyFourths.sine[k], cosK = sixtyFourths.cosine[k];
  return {sinK + (sinK * cosRMinus1 + cosK * sinR), cosK + (cosK * cosRMinus1 - sinK * sinR)};
}

// atan(k / 16) for k = 0 to 16.
const std::array<double, 17> atanOfSixteenths = [] {
  std::array<double, 17> table{};
  for (int k = 0; k <= 16; ++k) table[k] = std::atan(k / 16.0);
  return table;
}();

// atan(t) for t in [0, 1]: atan(c) + atan(u) with c the nearest sixteenth and
// u = (t - c) / (1 + t c), |u| <= 1/32, whose series to u^9 leaves out less
// than 3e-18. Faster than the library's atan, and as accurate here.
double atanOfRatio(double t) {
  const int k = static_cast<int>(t * 16 + 0.5);
  const double c = k / 16.0;
  const double u = (t - c) / (1 + t * c);
  const double u2 = u * u;
  const double u4 = u2 * u2;
  // The terms in two halves, side by side, to shorten the chain of operations.
  return atanOfSixteenths[k] + (u + u * u2 * ((-1.0 / 3 + u2 * (1.0 / 5)) + u4 * (-1.0 / 7 + u2 * (1.0 / 9))));
}

// The angle of (x, y) from the x axis, in (-pi, pi], as atan2 gives it.
double angleOf(double x, double y) {
  using std::numbers::pi;
  if (x == 0 && y == 0) return 0;
  const double ax = std::fabs(x), ay = std::fabs(y);
  // Within the first eighth of a turn, then unfolded (without branches: the
  // quadrants come at random).
  const bool steep = ay > ax;
  const double t = (steep ? ax : ay) / (steep ? ay : ax);
  const double first = atanOfRatio(t);
  const double quarter = steep ? pi / 2 - first : first;
  const double half = std::signbit(x) ? pi - quarter : quarter;
  return std::copysign(half, y);
}

}  // namespace

PrecessionAngles precessionAngles(double fromDate, double toDate) {
  const double bigT = (fromDate - j2000) / julianCentury;
  const double t = (toDate - fromDate) / julianCentury;
  const double w = 2306.2181 + (1.39656 - 0.000139 * bigT) * bigT;
  PrecessionAngles angles;
  angles.zeta = (w + ((0.30188 - 0.000344 * bigT) + 0.017998 * t) * t) * t * radiansPerArcsecond;
  angles.z = (w + ((1.09468 + 0.000066 * bigT) + 0.018203 * t) * t) * t * radiansPerArcsecond;
  angles.theta =
      ((2004.3109 + (-0.85330 - 0.000217 * bigT) * bigT) + ((-0.42665 - 0.000217 * bigT) - 0.041833 * t) * t) * t *
      radiansPerArcsecond;
  return angles;
}

RotationMatrix precessionMatrix(double fromDate, double toDate) {
  const PrecessionAngles angles = precessionAngles(fromDate, toDate);
  return multiply(aboutZ(-angles.z), multiply(aboutY(angles.theta), aboutZ(-angles.zeta)));
}

DoublePosition rotatePosition(const RotationMatrix& m, DoublePosition position) {
  const SineCosine ra = sineCosine(position.ra, 3.0 / 16, radiansPerHour);
  const SineCosine dec = sineCosine(position.dec, 45.0 / 16, radiansPerDegree);
  const double v[3] = {dec.cosine * ra.cosine, dec.cosine * ra.sine, dec.sine};
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  double hours = angleOf(r[0], r[1]) * hoursPerRadian;
  if (hours < 0) hours += 24.0;
  // The declination from its sine, and near the poles, where the arcsine
  // loses bits, from its tangent.
  const double radians = std::fabs(r[2]) < 0.9 ? std::asin(r[2]) : angleOf(std::sqrt(r[0] * r[0] + r[1] * r[1]), r[2]);
  const double degrees = radians * degreesPerRadian;
  return {hours, degrees > 90.0 ? 90.0 : degrees < -90.0 ? -90.0 : degrees};
}

SinglePosition precessPosition(const RotationMatrix& matrix, SinglePosition position) {
  const bool onTheSphere = position.ra >= 0.0f && position.ra < 24.0f && position.dec >= -90.0f &&
                           position.dec <= 90.0f;
  if (!onTheSphere) return position;
  const DoublePosition rotated = rotatePosition(matrix, {position.ra, position.dec});
  // One rounding each, to nearest with ties to even, as every stored number.
  SinglePosition single{static_cast<float>(rotated.ra), static_cast<float>(rotated.dec)};
  if (single.ra >= 24.0f) single.ra = 0.0f;
  return single;
}

}  // namespace skymarks
