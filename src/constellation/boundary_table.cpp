// SPDX-License-Identifier: MIT
#include "constellation/boundary_table.h"

namespace skymarks {

namespace {
constexpr const char* builtInRows[boundaryRowCount] = {
#include "constellation/boundary_rows.inc"
};
}  // namespace

void loadBoundaryTable(BoundaryTable& table) {
  for (int i = 0; i < boundaryRowCount; ++i) table.rows[static_cast<size_t>(i)] = builtInRows[i];
}

const BoundaryRow& boundaryRow(const BoundaryTable& table, int index) {
  // Index 1 reads rows[0] and 358 the last row. Index 0 wraps to a huge size_t, so at() throws
  // std::out_of_range, as it does for 359.
  return table.rows.at(static_cast<size_t>(index - 1));
}

}  // namespace skymarks
