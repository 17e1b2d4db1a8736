// SPDX-License-Identifier: MIT
// Precession of mean positions from one equator and equinox to another, by
// the IAU 1976 model (Lieske et al. 1977, Astron. Astrophys. 58, 1): the three
// angles zeta_A, z_A and theta_A between two arbitrary epochs, and the
// rotation they make, applied in double to a 32-bit position.
#pragma once

#include <array>

namespace skymarks {

/// The precession angles in radians.
struct PrecessionAngles {
  double zeta = 0;
  double z = 0;
  double theta = 0;
};

/// The angles from the epoch of Julian date `fromDate` to that of `toDate`:
/// polynomials in T, the Julian centuries from J2000.0 to the first epoch, and
/// t, the Julian centuries from the first epoch to the second.
PrecessionAngles precessionAngles(double fromDate, double toDate);

/// A rotation of direction vectors, rows by columns.
using RotationMatrix = std::array<std::array<double, 3>, 3>;

/// The rotation from the mean equator and equinox of `fromDate` to those of
/// `toDate`: R3(-z_A) R2(theta_A) R3(-zeta_A).
RotationMatrix precessionMatrix(double fromDate, double toDate);

/// A position in double: right ascension in hours, declination in degrees.
struct DoublePosition {
  double ra = 0;
  double dec = 0;
};

/// `position` rotated by `matrix`: right ascension in [0, 24] (24 only where
/// a value just below 0 wraps round), declination in [-90, 90]. Within 2e-15
/// rad of the exact rotation (1.4e-15 at worst, measured) for any position
/// whose coordinates are 32-bit values (their sines and cosines start from
/// exact multiples of pi/64).
DoublePosition rotatePosition(const RotationMatrix& matrix, DoublePosition position);

/// A position as the lookup takes it: two 32-bit floats.
struct SinglePosition {
  float ra = 0;
  float dec = 0;
};

/// `position` widened to double, rotated, and each coordinate rounded to the
/// nearest 32-bit float; a right ascension that rounds to 24 becomes 0. A
/// position off the sphere's ranges (right ascension outside [0, 24),
/// declination outside [-90, 90], or not a number) is given back unchanged:
/// the lookup then treats it as it treats it without precession.
SinglePosition precessPosition(const RotationMatrix& matrix, SinglePosition position);

}  // namespace skymarks
