// SPDX-License-Identifier: MIT
// Prints what the precession code computes, for the checks against ERFA
// (tests/precession/):
//   precession_probe matrix FROM TO   the two Julian dates, the angles zeta,
//                                     z, theta (radians) and the matrix by rows
//   precession_probe rotate FROM TO   for each line "RA DEC" (hours, degrees,
//                                     32-bit values) of the input, the rotated
//                                     position in double, then the 32-bit
//                                     position the lookup takes
// FROM and TO are equinoxes as --equinox takes them. Every number is printed
// with 17 significant digits, so that it reads back exactly.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "constellation/equinox.h"
#include "constellation/precession.h"

using namespace skymarks;

namespace {

std::optional<double> dateOf(const char* text) {
  const std::optional<Equinox> equinox = parseEquinox(text);
  if (!equinox) return std::nullopt;
  return julianDate(*equinox);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: precession_probe matrix|rotate FROM TO\n");
    return 2;
  }
  const std::optional<double> from = dateOf(argv[2]);
  const std::optional<double> to = dateOf(argv[3]);
  if (!from || !to) {
    std::fprintf(stderr, "precession_probe: not an equinox: %s\n", from ? argv[3] : argv[2]);
    return 2;
  }
  const RotationMatrix matrix = precessionMatrix(*from, *to);
  if (std::strcmp(argv[1], "matrix") == 0) {
    const PrecessionAngles angles = precessionAngles(*from, *to);
    std::printf("%.17g %.17g\n%.17g %.17g %.17g\n", *from, *to, angles.zeta, angles.z, angles.theta);
    for (const auto& row : matrix) std::printf("%.17g %.17g %.17g\n", row[0], row[1], row[2]);
    return 0;
  }
  if (std::strcmp(argv[1], "rotate") != 0) {
    std::fprintf(stderr, "precession_probe: matrix or rotate, not %s\n", argv[1]);
    return 2;
  }
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char* end = nullptr;
    const float ra = static_cast<float>(std::strtod(line, &end));
    const float dec = static_cast<float>(std::strtod(end, nullptr));
    const DoublePosition rotated = rotatePosition(matrix, {ra, dec});
    const SinglePosition single = precessPosition(matrix, {ra, dec});
    std::printf("%.17g %.17g %.17g %.17g\n", rotated.ra, rotated.dec, static_cast<double>(single.ra),
                static_cast<double>(single.dec));
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
