// SPDX-License-Identifier: MIT
#include "reference_search.h"

namespace skymarks {

int referenceSearch(const BoundaryTable& table, float ra, float dec) {
  for (int i = 1; i <= boundaryRowCount; ++i) {
    // All three limits are worked out before the tests are made.
    const RowLimits limits = rowLimits(boundaryRow(table, i));
    if (rowClaims(limits, ra, dec)) return i;
  }
  return 0;
}

int convertedSearch(const TableLimits& limits, float ra, float dec) {
  for (int i = 1; i <= boundaryRowCount; ++i) {
    if (rowClaims(limits[static_cast<std::size_t>(i - 1)], ra, dec)) return i;
  }
  return 0;
}

}  // namespace skymarks
