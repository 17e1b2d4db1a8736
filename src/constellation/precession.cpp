#include "constellation/precession.h"

#include <cmath>
#include <numbers>

namespace skymarks {

namespace {

constexpr double julianCentury = 36525.0;
constexpr double j2000 = 2451545.0;
constexpr double radiansPerArcsecond = std::numbers::pi / (180.0 * 3600.0);
constexpr double radiansPerHour = std::numbers::pi / 12.0;
constexpr double radiansPerDegree = std::numbers::pi / 180.0;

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

}  // namespace

PrecessionAngles precessionAngles(double fromDate, double toDate) {
  const double bigT = (fromDate - j2000) / julianCentury;
  const double t = (toDate - fromDate) / julianCentury;
  const double w = 2306.2181 + (1.39656 - 0.000139 * bigT) * bigT;
  PrecessionAngles angles;
  angles.zeta = (w + ((0.30188 - 0.000344 * bigT) + 0.017998 * t) * t) * t * radiansPerArcsecond;
  angles.z = (w + ((1.09468 + 0.000066 * bigT) + 0.018203 * t) * t) * t * radiansPerArcsecond;
  angles.theta = ((2004.3109 + (-0.85330 - 0.000217 * bigT) * bigT) + ((-0.42665 - 0.000217 * bigT) - 0.041833 * t) * t) *
                 t * radiansPerArcsecond;
  return angles;
}

RotationMatrix precessionMatrix(double fromDate, double toDate) {
  const PrecessionAngles angles = precessionAngles(fromDate, toDate);
  return multiply(aboutZ(-angles.z), multiply(aboutY(angles.theta), aboutZ(-angles.zeta)));
}

Position rotatePosition(const RotationMatrix& m, Position position) {
  const double ra = position.ra * radiansPerHour;
  const double dec = position.dec * radiansPerDegree;
  const double cosDec = std::cos(dec);
  const double v[3] = {cosDec * std::cos(ra), cosDec * std::sin(ra), std::sin(dec)};
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  double hours = std::atan2(r[1], r[0]) / radiansPerHour;
  if (hours < 0) hours += 24.0;
  const double degrees = std::atan2(r[2], std::hypot(r[0], r[1])) / radiansPerDegree;
  return {hours, std::fmin(90.0, std::fmax(-90.0, degrees))};
}

SinglePosition precessPosition(const RotationMatrix& matrix, SinglePosition position) {
  const bool onTheSphere = position.ra >= 0.0f && position.ra < 24.0f && position.dec >= -90.0f && position.dec <= 90.0f;
  if (!onTheSphere) return position;
  const Position rotated = rotatePosition(matrix, {position.ra, position.dec});
  // One rounding each, to nearest with ties to even, as every stored number.
  SinglePosition single{static_cast<float>(rotated.ra), static_cast<float>(rotated.dec)};
  if (single.ra >= 24.0f) single.ra = 0.0f;
  return single;
}

}  // namespace skymarks
