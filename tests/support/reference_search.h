// SPDX-License-Identifier: MIT
// The top-down searches of the boundary rows, as the rules make them: the
// references the index is checked against in the tests, and measured against
// in bench/. A result of 0 means that no row claims the position.
#pragma once

#include "constellation/boundary_search.h"
#include "constellation/boundary_table.h"

namespace skymarks {

/// The first row (1 to 358) that claims the position, converting the limits of
/// every row it visits from the row's text; 0 when none does.
int referenceSearch(const BoundaryTable& table, float ra, float dec);

/// The same search over limits converted once.
int convertedSearch(const TableLimits& limits, float ra, float dec);

}  // namespace skymarks
