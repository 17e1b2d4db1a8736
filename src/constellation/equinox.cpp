// SPDX-License-Identifier: MIT
#include "constellation/equinox.h"

#include <charconv>
#include <cstdlib>

namespace skymarks {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(TextView text) {
  for (const char c : text)
    if (!isDigit(c)) return false;
  return true;
}

// The double nearest to a decimal text of digits, a point and digits:
// std::from_chars, or std::strtod where the standard library has no
// floating-point from_chars (Emscripten's libc++); both round to nearest.
std::optional<double> decimalValue(const Text& number) {
#if defined(__cpp_lib_to_chars)
  double value = 0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
  if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) return std::nullopt;
  return value;
#else
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return std::nullopt;
  return value;
#endif
}

}  // namespace

Equinox boundaryEquinox() { return Equinox{}; }

bool isBoundaryEquinox(const Equinox& equinox) { return equinox.besselian && equinox.year == 1875.0; }

std::optional<Equinox> parseEquinox(TextView text) {
  std::optional<bool> besselian;  // unset: a bare year
  if (!text.empty() && (text[0] == 'B' || text[0] == 'b' || text[0] == 'J' || text[0] == 'j')) {
    besselian = text[0] == 'B' || text[0] == 'b';
    text.remove_prefix(1);
  }
  if (text.size() < 4 || !allDigits(text.substr(0, 4))) return std::nullopt;
  const TextView whole = text.substr(0, 4);
  TextView fraction;
  if (text.size() > 4) {
    if (text[4] != '.') return std::nullopt;
    fraction = text.substr(5);
    if (fraction.empty() || !allDigits(fraction)) return std::nullopt;
  }
  // The range is the text's, as written: a year that only rounds into it
  // (0999.99999999999999999) is outside, and so is a fraction longer than
  // the name can show.
  if (fraction.size() > static_cast<size_t>(maxFractionDigits)) return std::nullopt;
  if (whole < TextView("1000") || whole > TextView("3000")) return std::nullopt;
  if (whole == TextView("3000") && fraction.find_first_not_of('0') != TextView::npos) return std::nullopt;
  const Text number = Text(whole) + "." + (fraction.empty() ? Text("0") : Text(fraction));
  const std::optional<double> parsedYear = decimalValue(number);
  if (!parsedYear) return std::nullopt;
  const double year = *parsedYear;
  // A bare year: Besselian before 1984.0, Julian from then on (by its whole
  // years, so that 1983.99... stays Besselian however many nines it has).
  if (!besselian) besselian = whole < TextView("1984");
  Equinox equinox;
  equinox.besselian = *besselian;
  equinox.year = year;
  equinox.name = (*besselian ? "B" : "J") + number;
  return equinox;
}

double julianDate(const Equinox& equinox) {
  if (equinox.besselian) return 2415020.31352 + (equinox.year - 1900.0) * 365.242198781;
  return 2451545.0 + (equinox.year - 2000.0) * 365.25;
}

}  // namespace skymarks
