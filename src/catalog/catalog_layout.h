// SPDX-License-Identifier: MIT
// The columns of a catalog line, counted from 1: five name fields of 12
// columns in 1-60, the position in 60-68 and 70-78 (the last column of name
// field 5 is the first of the right ascension), and the cut of every written
// line after column 100.
#pragma once

#include "constellation/position_columns.h"

namespace skymarks {

constexpr int nameFieldCount = 5;
constexpr int nameFieldWidth = 12;
/// Name field n (1 to 5) starts at column 12n - 11: 1, 13, 25, 37 or 49.
constexpr int firstNameFieldColumn = 1;
constexpr int lastNameFieldColumn = firstNameFieldColumn + nameFieldCount * nameFieldWidth - 1;  // 60

/// A written line holds the first 100 characters of the converted line.
constexpr int outputLineLength = 100;

static_assert(lastNameFieldColumn == rightAscensionColumn, "field 5 ends where the right ascension starts");

}  // namespace skymarks
