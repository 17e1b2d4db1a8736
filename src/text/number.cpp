// SPDX-License-Identifier: MIT
// Which reading reads a number (number.h): the quick one where it takes the
// text, the careful one otherwise.
#include "text/number.h"

namespace skymarks {

Extended parseNumber(TextView text) {
  if (const std::optional<Extended> quick = quickNumber(text)) return *quick;
  return parseNumberReference(text);
}

float singleAt(TextView text, int start, int length) {
  if (const std::optional<float> quick = quickSingleAt(text, start, length)) return *quick;
  return toSingle(parseNumber(sliceText(text, start, length)));
}

}  // namespace skymarks
