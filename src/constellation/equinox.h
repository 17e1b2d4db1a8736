// SPDX-License-Identifier: MIT
// The mean equator and equinox a catalog's positions are given for, as the
// command line names it: J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a bare year.
#pragma once

#include <optional>

#include "text/text.h"

namespace skymarks {

/// An epoch of the mean equator and equinox: Besselian (B1950.0) or Julian
/// (J2000.0), its year, and its name as the transcript shows it.
struct Equinox {
  bool besselian = true;
  double year = 1875.0;
  Text name = "B1875.0";
};

/// The equinox of the boundary table, B1875.0.
Equinox boundaryEquinox();

/// True when `equinox` is B1875.0 itself: nothing to precess.
bool isBoundaryEquinox(const Equinox& equinox);

/// The equinox `text` names, letters in either case: "J2000" or "J2000.0",
/// "B1950", "B1875", any "Jyyyy" or "Byyyy" with or without a fraction
/// ("J2025.5"), or a bare year, Besselian before 1984.0 and Julian from 1984.0
/// on. The year has four digits and, as written, lies from 1000 to 3000; its
/// fraction has at most `maxFractionDigits` digits. Nothing when the text is
/// none of these. The name shows the year and its whole fraction as given,
/// and the year is the double nearest to it.
std::optional<Equinox> parseEquinox(TextView text);

constexpr int maxFractionDigits = 20;

/// The Julian date of the epoch: 2415020.31352 + (B - 1900) x 365.242198781
/// for a Besselian year B, 2451545.0 + (J - 2000) x 365.25 for a Julian year J.
double julianDate(const Equinox& equinox);

}  // namespace skymarks
