// SPDX-License-Identifier: MIT
// The built-in boundary table, loaded once for the tests that read it.
#pragma once

#include "constellation/boundary_table.h"

namespace skymarks {

inline const BoundaryTable& loadedTable() {
  static const BoundaryTable table = [] {
    BoundaryTable t;
    loadBoundaryTable(t);
    return t;
  }();
  return table;
}

}  // namespace skymarks
